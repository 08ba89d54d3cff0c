// The command bridge: which names it takes, how arguments are read and refused, and the shape of
// every answer; the real dispatcher under load (thousands of parallel calls all answer with a
// bounded number of threads, also while a lock holder waits on a download, file work and a child;
// idle threads end afterwards; and a command that throws still answers); and the command table as
// the page must see it: ui/src/contract.json is the table written out (the page's tests hold
// contract.ts and types.ts against that file), and the records written by hand write the keys
// they describe.
#include "commands/dispatch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "crash/issue.hpp"
#include "mods/meta.hpp"
#include "platform/child.hpp"
#include "platform/download_engine.hpp"
#include "platform/runtime.hpp"
#include "support/fixture_server.hpp"
#include "support/state_fixture.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::FixtureServer;
using testing_support::RecordingApp;
using testing_support::runtime_thread_count;
using testing_support::StateTest;
using testing_support::wait_until;

namespace {

// The tests on this fixture go through the dispatcher by way of call(), so they see what the page
// would see: whether the name was taken, whether the answer was ok, and its JSON text.
class Bridge : public StateTest {
 protected:
  // Makes an instance through the bridge and returns its id. The name is pasted into the JSON as
  // it stands, so it must hold no quote or backslash. The check is an EXPECT because gtest's
  // ASSERT macros return without a value and do not fit a function that returns a string.
  std::string create(const char* name = "n") {
    auto r = call(state(), "create_instance",
                  std::string(R"({"name":")") + name + R"(","versionId":"1.20.1"})");
    EXPECT_TRUE(r.ok) << r.json;
    return r.value()["id"].get<std::string>();
  }
};

// Builds the exact text of a refused argument. For launch_instance, server and "missing field
// `port`" it gives: invalid args `server` for command `launch_instance`: missing field `port`. The
// tests compare whole strings, so a change to the wording in the dispatcher has to be made here
// too.
std::string arg_error(const std::string& command, const std::string& key,
                      const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

// The command and the key each appear twice in the result. For delete_instance and id: invalid
// args `id` for command `delete_instance`: command delete_instance missing required key id.
std::string missing(const std::string& command, const std::string& key) {
  return arg_error(command, key, "command " + command + " missing required key " + key);
}

TEST_F(Bridge, TheTableHoldsTheFortySevenCommands) {
  // The order counts as well as the names, because whole vectors are compared. A command added,
  // dropped or moved in the table needs the same edit here.
  const std::vector<std::string_view> expected = {"create_instance",
                                                  "list_instances",
                                                  "rename_instance",
                                                  "delete_instance",
                                                  "set_instance_loader",
                                                  "update_instance_ram",
                                                  "open_instance_folder",
                                                  "get_settings",
                                                  "save_settings",
                                                  "list_versions",
                                                  "list_accounts",
                                                  "set_active_account",
                                                  "remove_account",
                                                  "auth_open_window",
                                                  "auth_start",
                                                  "auth_poll",
                                                  "auth_cancel",
                                                  "skin_current",
                                                  "skin_upload",
                                                  "skin_reset",
                                                  "launch_instance",
                                                  "stop_instance",
                                                  "analyze_crash",
                                                  "fix_missing_mod",
                                                  "fix_outdated_mod",
                                                  "fix_crashing_mod",
                                                  "fix_oom",
                                                  "install_mod",
                                                  "install_modpack",
                                                  "install_resource",
                                                  "list_instance_mods",
                                                  "remove_instance_mod",
                                                  "set_mod_enabled",
                                                  "fps_boost",
                                                  "tuning_check_password",
                                                  "tuning_detect_gpu",
                                                  "tuning_disable_all_resourcepacks",
                                                  "tuning_list_resourcepacks",
                                                  "tuning_mega_boost",
                                                  "tuning_revert_ultra_boost",
                                                  "tuning_set_aikar_flags",
                                                  "tuning_set_fast_start",
                                                  "tuning_set_pvp_boost",
                                                  "tuning_set_resourcepack_enabled",
                                                  "tuning_ultra_boost",
                                                  "check_update",
                                                  "apply_update"};
  EXPECT_EQ(commands::command_names(), expected);
}

TEST_F(Bridge, UnknownNamesAreLeftToTheFramework) {
  // Near misses of real names: a letter short, other case, a space before or after, the empty
  // name, a letter past the longest name, and a bare prefix. A lookup that trims, folds case or
  // matches prefixes would take one of them.
  for (const char* name :
       {"list_instance", "List_instances", "LIST_INSTANCES", " list_instances", "list_instances ",
        "", "fix_oo", "tuning_disable_all_resourcepacksx", "launch"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call(state(), name).dispatched);
  }
  // The shortest and the longest names are taken.
  EXPECT_TRUE(call(state(), "fix_oom").dispatched);
  EXPECT_TRUE(call(state(), "tuning_disable_all_resourcepacks").dispatched);
}

TEST_F(Bridge, AMissingKeyIsRefusedBeforeTheCommandRuns) {
  // Each command with arguments, called without any: the first key of its table row is named.
  const std::pair<const char*, const char*> rows[] = {
      {"create_instance", "name"},
      {"rename_instance", "id"},
      {"delete_instance", "id"},
      {"set_instance_loader", "id"},
      {"update_instance_ram", "id"},
      {"open_instance_folder", "instanceId"},
      {"save_settings", "settings"},
      {"list_versions", "includeSnapshots"},
      {"set_active_account", "uuid"},
      {"remove_account", "uuid"},
      {"skin_current", "uuid"},
      {"skin_upload", "uuid"},
      {"skin_reset", "uuid"},
      {"launch_instance", "instanceId"},
      {"stop_instance", "instanceId"},
      {"analyze_crash", "instanceId"},
      {"fix_missing_mod", "instanceId"},
      {"fix_outdated_mod", "instanceId"},
      {"fix_crashing_mod", "instanceId"},
      {"fix_oom", "instanceId"},
      {"install_mod", "args"},
      {"install_modpack", "args"},
      {"install_resource", "instanceId"},
      {"list_instance_mods", "instanceId"},
      {"remove_instance_mod", "instanceId"},
      {"set_mod_enabled", "instanceId"},
      {"fps_boost", "instanceId"},
      {"tuning_check_password", "password"},
      {"tuning_disable_all_resourcepacks", "instanceId"},
      {"tuning_list_resourcepacks", "instanceId"},
      {"tuning_mega_boost", "instanceId"},
      {"tuning_revert_ultra_boost", "instanceId"},
      {"tuning_set_aikar_flags", "enabled"},
      {"tuning_set_fast_start", "enabled"},
      {"tuning_set_pvp_boost", "instanceId"},
      {"tuning_set_resourcepack_enabled", "instanceId"},
      {"tuning_ultra_boost", "instanceId"},
      {"apply_update", "url"},
  };
  // The rows are written by hand and nothing here checks them against the table, so a new command
  // with arguments needs its own row to be covered.
  for (const auto& [command, key] : rows) {
    SCOPED_TRACE(command);
    auto r = call(state(), command, "{}");
    ASSERT_TRUE(r.dispatched);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), missing(command, key));
  }
}

// The key reported is the first bad one in the order of the command's table row, not in the order
// of the JSON text. In the first row minRamMb is -1, which is refused elsewhere, yet the answer
// names id, because id is read first and is absent.
TEST_F(Bridge, ArgumentsAreReadInTableOrder) {
  struct Row {
    const char* command;
    const char* args;
    std::string error;
  };
  // A key that is nearly right counts as absent: tuning_set_pvp_boost wants enable and
  // set_mod_enabled wants enabled, and each is sent the other's spelling. In the fix_oom row
  // instanceId is present, so reading gets as far as newMaxRamMb and reports its type.
  const Row rows[] = {
      {"update_instance_ram", R"({"minRamMb":-1})", missing("update_instance_ram", "id")},
      {"update_instance_ram", R"({"id":"x","maxRamMb":1})",
       missing("update_instance_ram", "minRamMb")},
      {"update_instance_ram", R"({"id":"x","minRamMb":1})",
       missing("update_instance_ram", "maxRamMb")},
      {"skin_upload", R"({"uuid":"u","pngBase64":"x"})", missing("skin_upload", "variant")},
      {"install_resource", R"({"instanceId":"i","subdir":"s","filename":"f"})",
       missing("install_resource", "url")},
      {"tuning_set_pvp_boost", R"({"instanceId":"i","enabled":true})",
       missing("tuning_set_pvp_boost", "enable")},
      {"set_mod_enabled", R"({"instanceId":"i","filename":"f","enable":true})",
       missing("set_mod_enabled", "enabled")},
      {"fix_oom", R"({"instanceId":"i","newMaxRamMb":true})",
       arg_error("fix_oom", "newMaxRamMb", "invalid type: boolean `true`, expected u32")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    EXPECT_EQ(call(state(), r.command, r.args).error(), r.error);
  }
}

TEST_F(Bridge, WrongTypesAndRangesAreRefusedWithTheReadersMessage) {
  // A real instance, so a bad value that slipped past the reader would have something to change
  // and the comparison with the earlier list would show it.
  std::string id = create();
  const std::string before = call(state(), "list_instances").json;
  struct Row {
    const char* command;
    std::string args;
    std::string error;
  };
  // A number of the wrong kind is an invalid type (1.5), while a whole number outside the range is
  // an invalid value: -1, or 4294967296, which is one above the largest u32. Numbers in quotes are
  // not converted, and loader names are case-sensitive. A fault inside a nested object is reported
  // under the outer argument, so a bad default_max_ram_mb names settings.
  const Row rows[] = {
      {"update_instance_ram", R"({"id":")" + id + R"(","minRamMb":-1,"maxRamMb":2048})",
       arg_error("update_instance_ram", "minRamMb", "invalid value: integer `-1`, expected u32")},
      {"update_instance_ram", R"({"id":")" + id + R"(","minRamMb":1.5,"maxRamMb":2048})",
       arg_error("update_instance_ram", "minRamMb",
                 "invalid type: floating point `1.5`, expected u32")},
      {"update_instance_ram", R"({"id":")" + id + R"(","minRamMb":512,"maxRamMb":4294967296})",
       arg_error("update_instance_ram", "maxRamMb",
                 "invalid value: integer `4294967296`, expected u32")},
      {"update_instance_ram", R"({"id":")" + id + R"(","minRamMb":"512","maxRamMb":1})",
       arg_error("update_instance_ram", "minRamMb", R"(invalid type: string "512", expected u32)")},
      {"rename_instance", R"({"id":5,"name":"x"})",
       arg_error("rename_instance", "id", "invalid type: integer `5`, expected a string")},
      {"rename_instance", R"({"id":")" + id + R"(","name":null})",
       arg_error("rename_instance", "name", "invalid type: null, expected a string")},
      {"set_instance_loader", R"({"id":")" + id + R"(","loader":"Fabric"})",
       arg_error("set_instance_loader", "loader",
                 "unknown variant `Fabric`, expected one of `vanilla`, `fabric`, `forge`, "
                 "`quilt`, `neoforge`")},
      {"save_settings", R"({"settings":{"default_min_ram_mb":1,"default_max_ram_mb":-1}})",
       arg_error("save_settings", "settings", "invalid value: integer `-1`, expected u32")},
      {"save_settings", R"({"settings":{"default_min_ram_mb":1,"default_max_ram_mb":4096.5}})",
       arg_error("save_settings", "settings",
                 "invalid type: floating point `4096.5`, expected u32")},
      {"save_settings", R"({"settings":[1]})",
       arg_error("save_settings", "settings",
                 "invalid length 1, expected struct AppSettings with 6 elements")},
      {"launch_instance", R"({"instanceId":"x","server":{"host":"h"}})",
       arg_error("launch_instance", "server", "missing field `port`")},
      {"launch_instance", R"({"instanceId":"x","server":5})",
       arg_error("launch_instance", "server",
                 "invalid type: integer `5`, expected struct JoinServer")},
      {"install_resource",
       R"({"instanceId":"x","subdir":"s","url":"http://127.0.0.1:9/f","filename":"f","sha1":5})",
       arg_error("install_resource", "sha1", "invalid type: integer `5`, expected a string")},
      {"list_versions", R"({"includeSnapshots":"yes"})",
       arg_error("list_versions", "includeSnapshots",
                 R"(invalid type: string "yes", expected a boolean)")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    auto reply = call(state(), r.command, r.args);
    EXPECT_FALSE(reply.ok);
    // An error must itself be valid JSON, even when its text quotes part of the input, as in the
    // string "512" rows where the inner quotes need escaping.
    EXPECT_TRUE(reply.value().is_string()) << reply.json;
    EXPECT_EQ(reply.error(), r.error);
  }
  // Nothing changed.
  EXPECT_EQ(call(state(), "list_instances").json, before);
  // One row sent -1 for this field. Had it been stored wrapped to u32, this would read 4294967295.
  EXPECT_EQ(call(state(), "get_settings").value()["default_max_ram_mb"], 4096);
}

TEST_F(Bridge, OptionalArgumentsTakeNullAsAbsent) {
  // These reach their command: whatever it answers, it is not an argument error.
  const std::pair<const char*, const char*> rows[] = {
      {"launch_instance", R"({"instanceId":"nope","server":null})"},
      {"launch_instance", R"({"instanceId":"nope"})"},
      {"install_resource",
       R"({"instanceId":"nope","subdir":"resourcepacks","url":"http://127.0.0.1:9/p.zip",)"
       R"("filename":"p.zip"})"},
      {"install_resource",
       R"({"instanceId":"nope","subdir":"resourcepacks","url":"http://127.0.0.1:9/p.zip",)"
       R"("filename":"p.zip","sha1":null})"},
  };
  // The instance does not exist, so these calls are expected to fail later on. Only the absence of
  // the "invalid args" wording is checked, which leaves each command free to word its own error.
  for (const auto& [command, args] : rows) {
    SCOPED_TRACE(args);
    auto r = call(state(), command, args);
    ASSERT_TRUE(r.dispatched);
    EXPECT_EQ(r.error().find("invalid args"), std::string::npos) << r.json;
  }
}

TEST_F(Bridge, ExtraKeysAreIgnoredAndArgumentsThatAreNoObjectHaveNoKeys) {
  auto r = call(state(), "create_instance", R"({"name":"A","versionId":"1.21","foo":[1,{}]})");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value()["name"], "A");
  // 100,000 nested arrays, 200,000 characters in all. A reader that goes one call deeper for each
  // bracket could run out of stack, which would end the whole test program and not just fail this
  // case.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  // Values that are not objects, an empty text and a text cut off in the middle get no parse error
  // of their own. They give the same answer as an object without the key, so the page has one
  // message to expect.
  for (const std::string& args : {std::string("[]"), std::string("5"), std::string("null"),
                                  std::string(""), std::string("{\"id\":"), deep}) {
    // Cut to 20 characters so that a failure does not print the whole nested text.
    SCOPED_TRACE(args.substr(0, 20));
    EXPECT_EQ(call(state(), "delete_instance", args).error(), missing("delete_instance", "id"));
  }
}

TEST_F(Bridge, AFailingCommandIsRejectedWithItsTextAsAJsonString) {
  auto r = call(state(), "rename_instance", R"({"id":"nope","name":"x"})");
  ASSERT_TRUE(r.dispatched);
  EXPECT_FALSE(r.ok);
  // Compared with the raw JSON, quotes included, since this is the form handed to the answer
  // callback.
  EXPECT_EQ(r.json, R"("instance not found: nope")");
}

TEST_F(Bridge, EventLoopCommandsAnswerBeforeDispatchReturns) {
  // One argument of the wrong type and one well-formed wrong password, so both the refusal and the
  // command's own result are shown to arrive in time.
  for (const char* args : {R"({"password":5})", R"({"password":"wrong"})"}) {
    SCOPED_TRACE(args);
    std::atomic<bool> answered{false};
    bool ok = true;
    std::string text;
    // The callback holds references to locals of this loop pass. That works only because the
    // answer must come before dispatch_command returns; a command answered later by a task has to
    // capture shared pointers, as the tests below do.
    commands::Call c{"tuning_check_password", args, [&](bool o, std::string t) {
                       ok = o;
                       text = std::move(t);
                       answered = true;
                     }};
    ASSERT_TRUE(commands::dispatch_command(std::move(c), state(), nullptr));
    ASSERT_TRUE(answered.load());
    // Tells the two inputs apart by their text: the digit 5 occurs only in the one with the wrong
    // type.
    if (std::string_view(args).find('5') != std::string_view::npos) {
      EXPECT_FALSE(ok);
      // The message holds only backticks, which JSON does not escape, so putting quotes around it
      // gives the exact JSON string.
      EXPECT_EQ(text, "\"" +
                          arg_error("tuning_check_password", "password",
                                    "invalid type: integer `5`, expected a string") +
                          "\"");
    } else {
      // A wrong password is a normal result, false, and not a rejected call.
      EXPECT_TRUE(ok);
      EXPECT_EQ(text, "false");
    }
  }
}

// Only a short access check is answered on the window's thread; a long argument text and the GPU
// query's child process would hold it, so they are answered by tasks, with the same answers.
TEST_F(Bridge, OnlyAShortAccessCheckIsAnsweredOnTheCallingThread) {
  struct Row {
    const char* what;
    const char* name;
    std::string args;
    bool on_this_thread;
  };
  // The length of the whole argument text decides, not that of the password. The third row still
  // has the password "wrong", but its unused key brings the text to 8027 characters and it goes to
  // a task. The short check is 20 characters long, so the limit lies somewhere between the two.
  const Row rows[] = {
      {"a short check", "tuning_check_password", R"({"password":"wrong"})", true},
      {"a 4 MB check", "tuning_check_password",
       R"({"password":")" + std::string(4'000'000, 'A') + R"("})", false},
      {"a check with a long unused key", "tuning_check_password",
       R"({"password":"wrong","x":")" + std::string(8000, 'x') + R"("})", false},
      {"the GPU query", "tuning_detect_gpu", "{}", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Shared pointers captured by value, because the answer may come on another thread after a
    // failed ASSERT has already left this test. References to locals would then point at a dead
    // stack frame.
    auto answer = std::make_shared<std::promise<std::thread::id>>();
    auto text = std::make_shared<std::string>();
    commands::Call c{r.name, r.args, [answer, text](bool, std::string t) {
                       *text = std::move(t);
                       // Comes after the text is stored. Setting the promise makes that write
                       // visible to the thread that gets the future, so *text can be read below
                       // without a lock.
                       answer->set_value(std::this_thread::get_id());
                     }};
    auto answered = answer->get_future();
    ASSERT_TRUE(commands::dispatch_command(std::move(c), state(), nullptr));
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(answered.get() == std::this_thread::get_id(), r.on_this_thread);
    // The GPU answer depends on the machine, so only the thread it came from is checked.
    if (std::string_view(r.name) == "tuning_check_password") {
      EXPECT_EQ(*text, "false");
    }
  }
}

TEST_F(Bridge, OtherCommandsRunAsTasksWithoutHoldingUpDispatch) {
  // Made before the lock below is taken, since creating an instance needs the store too and this
  // thread would wait for itself.
  std::string id = create();
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto text = std::make_shared<std::string>();
  {
    // While the store is locked the rename must wait, but dispatch returns at once.
    auto held = state().instance_store->lock();
    commands::Call c{"rename_instance", R"({"id":")" + id + R"(","name":"renamed"})",
                     [answered, text](bool, std::string t) {
                       *text = std::move(t);
                       *answered = true;
                     }};
    // If the rename ran on this thread it would wait for a lock this same thread holds, and the
    // test would hang here.
    ASSERT_TRUE(commands::dispatch_command(std::move(c), state(), nullptr));
    // No race: the rename cannot finish until the block ends and releases the store.
    EXPECT_FALSE(answered->load());
  }
  ASSERT_TRUE(testing_support::wait_until([&] { return answered->load(); }));
  // A command with nothing to return answers with JSON null.
  EXPECT_EQ(*text, "null");
  EXPECT_EQ(state().instance_store->lock()->get(id)->name, "renamed");
}

TEST_F(Bridge, AnArgumentWithALoneSurrogateGetsTheUsualAnswer) {
  // Read as U+FFFD, so the value is an ordinary unknown id, not an unreadable message.
  auto r =
      call(state(), "update_instance_ram", R"({"id":"\ud800","minRamMb":1024,"maxRamMb":2048})");
  // The three bytes EF BF BD are U+FFFD in UTF-8. A surrogate half has no valid UTF-8 form of its
  // own, so copying it through would make the answer unreadable as JSON.
  EXPECT_EQ(r.error(), "instance not found: \xef\xbf\xbd");
  r = call(state(), "update_instance_ram", R"({"id":"x","minRamMb":"\udc00","maxRamMb":2048})");
  EXPECT_EQ(r.error(), arg_error("update_instance_ram", "minRamMb",
                                 "invalid type: string \"\xef\xbf\xbd\", expected u32"));
}

// Thirty times the thread bound, so a dispatcher that started a thread for each call would clearly
// go over it.
constexpr int kCalls = 3000;
// Threads the calls may add: the command pool and the blocking pool.
constexpr size_t kThreadBound = 100;

// Answers are counted by callbacks on other threads, hence the atomics, while peak_ and base_ are
// touched by the test thread alone. The callbacks hold a pointer to this fixture, so a test has to
// wait for all its answers before it ends.
class DispatchLoad : public StateTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp leaves only that function, so it has to be passed on here.
    // The thread count is taken afterwards, so threads started while the state is set up belong to
    // the baseline and not to the calls.
    ASSERT_NO_FATAL_FAILURE(StateTest::SetUp());
    base_ = runtime_thread_count();
  }

  // Sends kCalls calls of `name` at once; returns how many answered ok.
  void send_all(const std::string& name) {
    for (int i = 0; i < kCalls; ++i) {
      commands::Call c{name, "{}",
                       [this](bool ok, std::string) { (ok ? ok_ : failed_).fetch_add(1); }};
      ASSERT_TRUE(commands::dispatch_command(std::move(c), state(), app_));
      // 30 samples over 3000 calls, taken while sending because the peak may be over before the
      // wait begins. A spike between two samples goes unseen.
      if (i % 100 == 0) peak_ = std::max(peak_, runtime_thread_count());
    }
  }
  // Waits for every answer, noting the most threads seen meanwhile.
  bool all_answered() {
    return wait_until(
        [&] {
          peak_ = std::max(peak_, runtime_thread_count());
          // Failed answers count too, so a failing command ends the wait at once and shows up in
          // the check of ok_, not as a timeout. The comparison is with one round of kCalls; a test
          // that sends two rounds needs its own condition.
          return ok_ + failed_ == kCalls;
        },
        std::chrono::seconds(60));
  }

  std::shared_ptr<RecordingApp> app_ = std::make_shared<RecordingApp>();
  std::atomic<int> ok_{0}, failed_{0};
  size_t peak_ = 0;
  size_t base_ = 0;  // threads before the calls
};

TEST_F(DispatchLoad, ThousandsOfCheapCallsAnswerWithBoundedThreads) {
  for (const char* name : {"list_accounts", "get_settings", "list_instances"}) {
    SCOPED_TRACE(name);
    // Resetting is possible only because the previous round was waited for to its last answer. A
    // late one would be added to this round, and the sum could reach kCalls too early. base_ stays
    // as it was, so growth is measured from before the first round.
    ok_ = 0;
    failed_ = 0;
    peak_ = 0;
    send_all(name);
    ASSERT_TRUE(all_answered()) << ok_ + failed_ << " of " << kCalls;
    EXPECT_EQ(ok_, kCalls);
    EXPECT_LE(peak_ - base_, kThreadBound) << base_ << " before";
  }
}

TEST_F(DispatchLoad, NoDeadlockWhileTheLockHolderWaitsOnADownloadFilesAndAChild) {
  FixtureServer srv;
  auto file = srv.add_file("/slow.bin", std::string(20000, 'x'));
  srv.slow_body("/slow.bin", 2000, std::chrono::milliseconds(20));
  http::Client client;
  {
    // Every worker ends up waiting for this lock while its holder needs the engine, the
    // blocking pool and a child process to go on.
    auto store = state().account_store->lock();
    send_all("list_accounts");
    send_all("list_instances");  // queued behind them
    platform::DownloadJob job{file.url, tmp() / "slow.bin", {}, file.sha1, {}, {}, {}};
    ASSERT_TRUE(platform::download(client, job).ok());
    Status saved = store->save(*state().paths);
    ASSERT_TRUE(saved.ok()) << saved.error().text();
    // Needs a free thread in the blocking pool. If the waiting commands had taken those threads as
    // well, this would never return and the lock would never be released.
    auto child = platform::blocking([] {
      return platform::run_captured(
          platform::SpawnSpec{"/bin/sh", {"-c", "echo child"}, {}, true, false});
    });
    ASSERT_TRUE(child.ok()) << child.error().text();
    EXPECT_EQ(child->out, "child\n");
    // list_instances does not ask for the account lock, yet none of its calls has answered either:
    // the workers are all held by list_accounts calls, which come first in the queue.
    EXPECT_EQ(ok_ + failed_, 0);
  }
  // The block above has released the lock, so both rounds can drain. all_answered() does not fit
  // here, as it waits for exactly 3000 answers and this test sends 6000.
  ASSERT_TRUE(wait_until([&] { return ok_ + failed_ == 2 * kCalls; }, std::chrono::seconds(60)))
      << ok_ + failed_ << " of " << 2 * kCalls;
  EXPECT_EQ(ok_, 2 * kCalls);
  EXPECT_LE(peak_ - base_, kThreadBound) << base_ << " before";
}

TEST_F(DispatchLoad, IdleThreadsEnd) {
  const size_t before = runtime_thread_count();
  send_all("list_instances");
  ASSERT_TRUE(all_answered());
  // Polled, because threads end some time after their last task. Up to two may stay, and the idle
  // time of the pools has to be well under the 30 seconds allowed here.
  EXPECT_TRUE(
      wait_until([&] { return runtime_thread_count() <= before + 2; }, std::chrono::seconds(30)))
      << runtime_thread_count() << " threads, " << before << " before";
}

// A window whose sign-in window cannot be opened by throwing.
class ThrowingApp : public RecordingApp {
 public:
  // Throws where a Status is expected, so the exception can only be turned into an answer by the
  // code that runs the command.
  Status open_auth_popup(const std::string&, NavigationFilter) override {
    throw std::runtime_error("the sign-in window broke");
  }
};

TEST_F(DispatchLoad, ACommandThatThrowsStillAnswersWithItsText) {
  auto r = call(state(), "auth_open_window", "{}", std::make_shared<ThrowingApp>(),
                std::chrono::seconds(20));
  ASSERT_TRUE(r.dispatched);
  EXPECT_FALSE(r.ok);
  // The text of what() is passed on unchanged. An exception that left a thread's function would
  // call std::terminate and take down every other call with it.
  EXPECT_EQ(r.error(), "the sign-in window broke");
  // The pool goes on serving.
  EXPECT_TRUE(call(state(), "list_instances").ok);
}

// Built from the source directory, so the test finds and rewrites the file in the source tree from
// whatever directory it is run.
const std::filesystem::path kContractFile =
    std::filesystem::path(ZARVI_SOURCE_DIR) / "ui" / "src" / "contract.json";

// Keys come in the order items() gives them, and callers compare the vectors, so that order is
// part of what is checked.
std::vector<std::string> keys_of(const json::Out& object) {
  std::vector<std::string> out;
  for (const auto& [k, v] : object.items()) out.push_back(k);
  return out;
}

// std::getline gives no extra empty line for a final newline, so a text with one and the same text
// without one yield equal lists.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The first lines where the texts differ, numbered: "12: - old" and "12: + new".
std::string first_differences(const std::string& committed, const std::string& table) {
  auto a = lines_of(committed), b = lines_of(table);
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < 6; ++i) {
    std::string x = i < a.size() ? a[i] : "", y = i < b.size() ? b[i] : "";
    if (x == y) continue;
    out += std::to_string(i + 1) + ": - " + x + "\n" + std::to_string(i + 1) + ": + " + y + "\n";
    ++shown;
  }
  return out;
}

// ZARVI_WRITE_CONTRACT=1 writes the file instead of comparing.
TEST(Contract, TheCommittedFileIsTheTableWrittenOut) {
  const std::string text = json::dump_pretty(commands::command_contract()) + "\n";
  // Only the presence of the variable counts; setting it to 0 also writes the file.
  if (std::getenv("ZARVI_WRITE_CONTRACT")) {
    // Binary mode keeps line ends as they are on every platform. The stream is a temporary, so it
    // is flushed and closed at the end of this statement.
    std::ofstream(kContractFile, std::ios::binary) << text;
    // Returns from the test and reports it as skipped, so a run that wrote the file does not look
    // like a comparison that passed.
    GTEST_SKIP() << "wrote " << kContractFile;
  }
  const std::string committed = testing_support::read_text(kContractFile);
  // A plain comparison inside EXPECT_TRUE keeps gtest from printing both texts in full; the
  // streamed message gives the first differences instead and is built only on failure.
  EXPECT_TRUE(committed == text)
      << kContractFile << " differs from the command table (- the file, + the table):\n"
      << first_differences(committed, text) << "When the change is meant, rewrite the file with "
      << "ZARVI_WRITE_CONTRACT=1 tests/commands_dispatch_test --gtest_filter='Contract.*', and "
      << "the page's tests (ui: npx vitest run src/contract.test.ts) say what the page must "
      << "follow.";
}

TEST(Contract, EveryCommandIsWrittenInTableOrder) {
  const json::Out contract = commands::command_contract();
  std::vector<std::string> names;
  for (const auto& row : contract["commands"]) names.push_back(row["name"]);
  const auto& table = commands::command_names();
  // The names are copied into strings to match what was read from the contract. Order is compared
  // too, so the written file follows the table row by row.
  EXPECT_EQ(names, std::vector<std::string>(table.begin(), table.end()));
}

TEST(Contract, RecordsWrittenByHandWriteTheKeysTheyDescribe) {
  const json::Out records = commands::command_contract()["records"];
  // One mod without origin data and one with it. Both must write the same keys as the one record,
  // so a missing origin may not drop its key from the JSON.
  mods::InstalledMod bare{"a.jar", 1, true, std::nullopt};
  mods::InstalledMod origin{"b.jar", 2, false, mods::ModEntryMeta{"p", "v", "1", "T", "i"}};
  for (const auto& m : {bare, origin})
    EXPECT_EQ(keys_of(json::write(m)), keys_of(records["InstalledMod"])) << m.filename;

  // One value for each kind of issue, since each kind has a record of its own with its own keys. A
  // new kind needs a row here to be checked.
  const std::pair<const char*, crash::CrashIssue> issues[] = {
      {"CrashIssue:missing_mod", crash::MissingMod{"m", "1", "w"}},
      {"CrashIssue:outdated_mod", crash::OutdatedMod{"m", "2", "1", "w"}},
      {"CrashIssue:crashing_mod", crash::CrashingMod{"m", "m.jar", "r"}},
      {"CrashIssue:out_of_memory", crash::OutOfMemory{}},
      {"CrashIssue:unknown", crash::Unknown{"r"}},
  };
  for (const auto& [name, issue] : issues) {
    SCOPED_TRACE(name);
    json::Out written = json::write(issue);
    // Fatal for this test, because the two checks after it look the record up by name.
    ASSERT_TRUE(records.contains(name));
    EXPECT_EQ(keys_of(written), keys_of(records[name]));
    // The record's type for kind is the value written as JSON text, so a string kind is held there
    // with its quotes.
    EXPECT_EQ(json::dump_compact(written["kind"]), records[name]["kind"]["type"]);
  }
}

}  // namespace
