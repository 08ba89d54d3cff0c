// The command bridge: which names it takes, how arguments are read and refused, and the shape of
// every answer.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::TempDir;

namespace {

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = AppState::init_at(Paths(tmp_.path() / "ZarviLauncher"));
    ASSERT_TRUE(s.ok()) << s.error().text();
    state_ = std::make_unique<AppState>(std::move(s).value());
  }
  const AppState& state() const { return *state_; }
  std::string create(const char* name = "n") {
    auto r = call(state(), "create_instance",
                  std::string(R"({"name":")") + name + R"(","versionId":"1.20.1"})");
    EXPECT_TRUE(r.ok) << r.json;
    return r.value()["id"].get<std::string>();
  }

  TempDir tmp_;
  std::unique_ptr<AppState> state_;
};

std::string arg_error(const std::string& command, const std::string& key,
                      const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

std::string missing(const std::string& command, const std::string& key) {
  return arg_error(command, key, "command " + command + " missing required key " + key);
}

TEST_F(Bridge, TheTableHoldsTheFortySevenCommands) {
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
  for (const auto& [command, key] : rows) {
    SCOPED_TRACE(command);
    auto r = call(state(), command, "{}");
    ASSERT_TRUE(r.dispatched);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), missing(command, key));
  }
}

TEST_F(Bridge, ArgumentsAreReadInTableOrder) {
  struct Row {
    const char* command;
    const char* args;
    std::string error;
  };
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
  std::string id = create();
  const std::string before = call(state(), "list_instances").json;
  struct Row {
    const char* command;
    std::string args;
    std::string error;
  };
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
    EXPECT_TRUE(reply.value().is_string()) << reply.json;
    EXPECT_EQ(reply.error(), r.error);
  }
  // Nothing changed.
  EXPECT_EQ(call(state(), "list_instances").json, before);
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
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  for (const std::string& args : {std::string("[]"), std::string("5"), std::string("null"),
                                  std::string(""), std::string("{\"id\":"), deep}) {
    SCOPED_TRACE(args.substr(0, 20));
    EXPECT_EQ(call(state(), "delete_instance", args).error(), missing("delete_instance", "id"));
  }
}

TEST_F(Bridge, AFailingCommandIsRejectedWithItsTextAsAJsonString) {
  auto r = call(state(), "rename_instance", R"({"id":"nope","name":"x"})");
  ASSERT_TRUE(r.dispatched);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.json, R"("instance not found: nope")");
}

TEST_F(Bridge, EventLoopCommandsAnswerBeforeDispatchReturns) {
  for (const char* args : {R"({"password":5})", R"({"password":"wrong"})"}) {
    SCOPED_TRACE(args);
    std::atomic<bool> answered{false};
    bool ok = true;
    std::string text;
    commands::Call c{"tuning_check_password", args, [&](bool o, std::string t) {
                       ok = o;
                       text = std::move(t);
                       answered = true;
                     }};
    ASSERT_TRUE(commands::dispatch_command(std::move(c), state(), nullptr));
    ASSERT_TRUE(answered.load());
    if (std::string_view(args).find('5') != std::string_view::npos) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(text, "\"" +
                          arg_error("tuning_check_password", "password",
                                    "invalid type: integer `5`, expected a string") +
                          "\"");
    } else {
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
    auto answer = std::make_shared<std::promise<std::thread::id>>();
    auto text = std::make_shared<std::string>();
    commands::Call c{r.name, r.args, [answer, text](bool, std::string t) {
                       *text = std::move(t);
                       answer->set_value(std::this_thread::get_id());
                     }};
    auto answered = answer->get_future();
    ASSERT_TRUE(commands::dispatch_command(std::move(c), state(), nullptr));
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(answered.get() == std::this_thread::get_id(), r.on_this_thread);
    if (std::string_view(r.name) == "tuning_check_password") {
      EXPECT_EQ(*text, "false");
    }
  }
}

TEST_F(Bridge, OtherCommandsRunAsTasksWithoutHoldingUpDispatch) {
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
    ASSERT_TRUE(commands::dispatch_command(std::move(c), state(), nullptr));
    EXPECT_FALSE(answered->load());
  }
  ASSERT_TRUE(testing_support::wait_until([&] { return answered->load(); }));
  EXPECT_EQ(*text, "null");
  EXPECT_EQ(state().instance_store->lock()->get(id)->name, "renamed");
}

TEST_F(Bridge, AnArgumentWithALoneSurrogateGetsTheUsualAnswer) {
  // Read as U+FFFD, so the value is an ordinary unknown id, not an unreadable message.
  auto r =
      call(state(), "update_instance_ram", R"({"id":"\ud800","minRamMb":1024,"maxRamMb":2048})");
  EXPECT_EQ(r.error(), "instance not found: \xef\xbf\xbd");
  r = call(state(), "update_instance_ram", R"({"id":"x","minRamMb":"\udc00","maxRamMb":2048})");
  EXPECT_EQ(r.error(), arg_error("update_instance_ram", "minRamMb",
                                 "invalid type: string \"\xef\xbf\xbd\", expected u32"));
}

}  // namespace
