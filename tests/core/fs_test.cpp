// The file rules: the I/O error of a read, atomic writes under the user's umask, the copy kept
// of a store file that does not parse, and odd things in the place of the files the launcher reads
// from an instance folder: a FIFO (which would block an open or a read for ever) and a link to
// /dev/zero (which never ends), and files larger than what is read of them. Each command answers
// at once, with what its rule gives for an unreadable file.
#include "core/fs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "mods/meta.hpp"
#include "support/fixture_server.hpp"
#include "support/state_fixture.hpp"
#include "tuning/option_file.hpp"

namespace fs = std::filesystem;
using J = nlohmann::json;
using testing_support::call;
using testing_support::FixtureServer;
using testing_support::mode_of;
using testing_support::read_text;
using testing_support::Reply;
using testing_support::StateDir;
using testing_support::write_text;

namespace {

// Used both to build the gate and as the password sent to it, so the two can't drift apart.
constexpr const char* kCode = "abcdefghijkl";
constexpr const char* kId = "inst";

// A data directory with one instance folder, the tuning commands unlocked, and a loopback server
// for the downloads.
struct World {
  FixtureServer srv;
  StateDir dir;
  // Built from dir.root(), so it must stay declared after dir: members are initialised in the
  // order of their declaration.
  fs::path inst = dir.root() / "instances" / kId;

  // Uses EXPECT and not ASSERT because the ASSERT macros contain a return statement, which a
  // constructor does not allow. A failed step is therefore reported and the test goes on.
  World() {
    EXPECT_TRUE(dir.start());
    dir.state().tuning_access = std::make_shared<tuning::AccessGate>(std::string(kCode));
    EXPECT_EQ(cmd("tuning_check_password", {{"password", kCode}}).json, "true");
    fs::create_directories(inst);
  }
  // The default arguments name the one instance, which is all that most steps below need. A step
  // with other arguments passes its own object, and nothing is merged into it.
  Reply cmd(const char* name, const J& args = {{"instanceId", kId}}) {
    return call(dir.state(), name, args.dump());
  }
};

// Deriving from StateDir as well lets the test bodies call init(), root() and corrupt_copies()
// directly.
struct Stores : ::testing::Test, StateDir {};

// The settings file follows the umask as 0666 with the masked bits removed: 022 gives 0644, 077
// gives 0600, 002 gives 0664. The accounts file holds tokens and stays 0600 under each of them.
TEST_F(Stores, StoreFilesKeepTheUsersUmask) {
  auto state = init();
  ASSERT_TRUE(state.ok());
  struct Case {
    mode_t umask;
    mode_t settings, accounts;
  } cases[] = {{022, 0644, 0600}, {077, 0600, 0600}, {002, 0664, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    // The umask belongs to the whole process. It is put back before the ASSERT lines below,
    // because a failed ASSERT leaves the function at once and would otherwise pass this umask on
    // to later tests.
    mode_t old = ::umask(c.umask);
    auto saved = call(*state, "save_settings",
                      R"({"settings":{"default_min_ram_mb":512,)"
                      R"("default_max_ram_mb":2048,"java_path":null,)"
                      R"("gc":"g1","aikar_flags":false,"fast_start":false}})");
    Status st = state->account_store->lock()->save(*state->paths);
    ::umask(old);
    ASSERT_TRUE(saved.ok) << saved.json;
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(mode_of(root() / "settings.json"), c.settings);
    EXPECT_EQ(mode_of(root() / "accounts.json"), c.accounts);
  }
}

TEST_F(Stores, OneCorruptCopyPerDistinctContent) {
  // The file is made readable for others on purpose, so that the mode checks below see a change
  // from 0644 to 0600.
  write_text(root() / "instances.json", "{not json");
  ::chmod((root() / "instances.json").c_str(), 0644);
  // Three starts find the same broken bytes, and one copy must remain. A copy per start would fill
  // the folder over time.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(init().ok());
  auto copies = corrupt_copies("instances.json");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(mode_of(copies[0]), 0600u);
  EXPECT_EQ(mode_of(root() / "instances.json"), 0600u);  // the corrupt original too
  // Other broken content is a copy of its own.
  write_text(root() / "instances.json", "{also not json");
  // Starting twice again shows that the rule holds for the second content too: two distinct
  // contents make two copies, not three or four.
  ASSERT_TRUE(init().ok());
  ASSERT_TRUE(init().ok());
  copies = corrupt_copies("instances.json");
  ASSERT_EQ(copies.size(), 2u);
  // Comparing as a set keeps the test independent of the order in which the copies are listed.
  std::set<std::string> contents;
  for (const auto& c : copies) contents.insert(read_text(c));
  EXPECT_EQ(contents, (std::set<std::string>{"{not json", "{also not json"}));
}

TEST(LauncherError, MissingFileReadThroughTheIoConversion) {
  // The folder in this path is absent too, and the error is still ENOENT. The number stays
  // available through os_code(), so callers need not take it from the text.
  auto r = fsx::read_file("/nonexistent-zarvi/file.json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "io: No such file or directory (os error 2)");
  EXPECT_EQ(r.error().os_code(), ENOENT);
}

enum class Odd { Fifo, LinkToDevZero };

// Puts the odd file at p, creating the parent folders first. An ASSERT that fails in here ends
// only this helper, and the caller carries on.
void make_odd(const fs::path& p, Odd kind) {
  fs::create_directories(p.parent_path());
  if (kind == Odd::Fifo) {
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p;
  } else {
    // Making the link does not open its target, so nothing is read from the device here.
    fs::create_symlink("/dev/zero", p);
  }
}

// A sparse file of `size` bytes that begins with `head` and ends with `tail` (no disk space).
void make_large(const fs::path& p, uint64_t size, const std::string& head,
                const std::string& tail) {
  fs::create_directories(p.parent_path());
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // Setting the length without writing leaves a hole that reads as NUL bytes, so a file of 64 MiB
  // costs almost no disk space.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  // The offset size - tail.size() makes the tail end exactly at the file's end. The tail must not
  // be longer than size, or the unsigned subtraction wraps around.
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
            static_cast<ssize_t>(tail.size()));
  ::close(fd);
}

bool is_regular_with(const fs::path& p, std::string_view text) {
  // symlink_status looks at the link itself, so a link left in place fails the check. It also has
  // to come first: reading a FIFO or the device would not return.
  return fs::is_regular_file(fs::symlink_status(p)) && read_text(p) == text;
}

// Looks only at the names directly in dir, which must exist, as the iterator throws otherwise.
bool has_corrupt_copy(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

// Each row is a file and a step, run once with a FIFO and once with the link in the file's place.
// A step that did read the file would hang or run without end, so coming back at all is part of
// the result.
TEST(OddInstanceFiles, AFifoOrAnEndlessDeviceIsNeverRead) {
  struct Row {
    const char* file;  // in the instance folder
    const char* step;
    // Prepares what else the step needs, runs it and checks what it did.
    std::function<void(World& w, const fs::path& file)> run;
  };
  const std::vector<Row> rows = {
      {"options.txt", "tuning_ultra_boost: a present options.txt that cannot be read",
       [](World& w, const fs::path& f) {
         EXPECT_EQ(w.cmd("tuning_ultra_boost").error(), "io: not a regular file: " + f.string());
         // The options file is judged before anything is written, so a refused boost leaves no
         // half-applied state.
         EXPECT_FALSE(fs::exists(w.inst / "config" / "sodium-options.json"));
       }},
      {"options.txt", "tuning_revert_ultra_boost: the same",
       [](World& w, const fs::path& f) {
         EXPECT_EQ(w.cmd("tuning_revert_ultra_boost").error(),
                   "io: not a regular file: " + f.string());
       }},
      {"config/sodium-options.json", "tuning_ultra_boost writes the file in its place",
       [](World& w, const fs::path& f) {
         auto r = w.cmd("tuning_ultra_boost");
         ASSERT_TRUE(r.ok) << r.json;
         // Passing means that the odd file was replaced. Had the write followed the link, its
         // target would have received the text and the link would still be there.
         EXPECT_TRUE(is_regular_with(f, tuning::kSodiumOptions));
       }},
      {"config/sodium-options.json", "tuning_revert_ultra_boost deletes it",
       [](World& w, const fs::path& f) {
         auto r = w.cmd("tuning_revert_ultra_boost");
         ASSERT_TRUE(r.ok) << r.json;
         EXPECT_EQ(r.value()["sodium_deleted"], true);
         // Asked without following links: a plain exists() would look through a remaining link to
         // its target.
         EXPECT_FALSE(fs::exists(fs::symlink_status(f)));
       }},
      {"config/nvidium.properties", "the mega boost's Nvidium file is written in its place",
       [](World& w, const fs::path& f) {
         ASSERT_TRUE(tuning::write_nvidium_config(w.inst).ok());
         EXPECT_TRUE(is_regular_with(f, tuning::kNvidiumProperties));
       }},
      {"zarvi-meta.json", "list_instance_mods lists without origin",
       [](World& w, const fs::path&) {
         write_text(w.inst / "mods" / "a.jar", "abc");
         auto r = w.cmd("list_instance_mods");
         ASSERT_TRUE(r.ok) << r.json;
         // The unreadable metadata costs only the origin fields, which are null here. The name,
         // size and enabled state are still given.
         EXPECT_EQ(r.value(), J::parse(R"([{"filename":"a.jar","size":3,"enabled":true,
           "project_id":null,"version_id":null,"version_number":null,"project_title":null,
           "icon_url":null}])"));
         // An odd file is not treated like one with broken content, so no copy may be made.
         // Copying the device would have no end.
         EXPECT_FALSE(has_corrupt_copy(w.inst));
       }},
      {"zarvi-meta.json", "install_mod writes the file anew with only its entry",
       [](World& w, const fs::path& f) {
         auto jar = w.srv.add_file("/cdn/b.jar", "b");
         auto r = w.cmd("install_mod", {{"args",
                                         {{"instance_id", kId},
                                          {"url", jar.url},
                                          {"filename", "b.jar"},
                                          {"project_id", "P"},
                                          {"version_id", "V"},
                                          {"version_number", "1"}}}});
         ASSERT_TRUE(r.ok) << r.json;
         ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(f)));
         // One entry means that nothing was carried over from the unreadable file and that the new
         // mod was still recorded.
         EXPECT_EQ(J::parse(read_text(f))["mods"].size(), 1u);
         EXPECT_TRUE(J::parse(read_text(f))["mods"].contains("b.jar"));
       }},
      {"logs/latest.log", "analyze_crash: the log adds nothing, and its path is named",
       [](World& w, const fs::path& f) {
         write_text(w.inst / "crash-reports" / "crash.txt", "Caused by: report");
         auto r = w.cmd("analyze_crash");
         ASSERT_TRUE(r.ok) << r.json;
         // The path is reported although nothing was read from it, and the excerpt then consists
         // of the crash report alone.
         EXPECT_EQ(r.value()["log_path"], f.string());
         EXPECT_EQ(r.value()["raw_excerpt"], "Caused by: report");
       }},
      {"crash-reports/crash.txt", "analyze_crash: the report adds nothing, and its path is named",
       [](World& w, const fs::path& f) {
         write_text(w.inst / "logs" / "latest.log", "Caused by: log");
         auto r = w.cmd("analyze_crash");
         ASSERT_TRUE(r.ok) << r.json;
         EXPECT_EQ(r.value()["crash_path"], f.string());
         // Log text comes back with a line break after its last line, though the file has none.
         // The crash report's excerpt above shows no such addition.
         EXPECT_EQ(r.value()["raw_excerpt"], "Caused by: log\n");
       }},
      {"mods", "list_instance_mods: a mods folder that cannot be listed",
       [](World& w, const fs::path&) {
         // Here the odd file stands in place of the folder itself. Neither a FIFO nor a link to a
         // device is a directory, so both kinds give ENOTDIR, which is 20 on Linux.
         EXPECT_EQ(w.cmd("list_instance_mods").error(), "io: Not a directory (os error 20)");
       }},
      {"resourcepacks", "tuning_list_resourcepacks: a packs folder that cannot be listed",
       [](World& w, const fs::path&) {
         EXPECT_EQ(w.cmd("tuning_list_resourcepacks").error(), "io: Not a directory (os error 20)");
       }},
  };
  for (const auto& row : rows) {
    for (Odd kind : {Odd::Fifo, Odd::LinkToDevZero}) {
      SCOPED_TRACE(std::string(row.file) +
                   (kind == Odd::Fifo ? " as a FIFO, " : " to /dev/zero, ") + row.step);
      // A new world for each pair, so that files written or deleted by one step can't influence
      // the next.
      World w;
      const fs::path file = w.inst / row.file;
      make_odd(file, kind);
      row.run(w, file);
    }
  }
}

TEST(OddInstanceFiles, LargerThan64MiB) {
  // 64 << 20 is 67108864, the limit named in the messages, so one byte more is the smallest size
  // that has to be refused.
  const uint64_t size = (64ull << 20) + 1;
  {
    World w;
    const fs::path f = w.inst / "options.txt";
    // The file begins with a proper option line, and the error must name the size and not the
    // content.
    make_large(f, size, "fov:70\n", "\n");
    EXPECT_EQ(w.cmd("tuning_ultra_boost").error(),
              "io: file larger than 67108864 bytes: " + f.string());
    // The refused boost must leave the player's options as they were, not cut to the limit.
    EXPECT_EQ(fs::file_size(f), size);
    EXPECT_EQ(w.cmd("tuning_revert_ultra_boost").error(),
              "io: file larger than 67108864 bytes: " + f.string());
  }
  {
    // Not read, so not copied aside either.
    World w;
    // With NUL bytes between the braces this is not valid JSON. If it were read, it would count as
    // corrupt and be copied aside, which the check at the end would notice.
    make_large(w.inst / "zarvi-meta.json", size, "{", "}");
    write_text(w.inst / "mods" / "a.jar", "abc");
    auto r = w.cmd("list_instance_mods");
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_TRUE(r.value()[0]["project_id"].is_null());
    EXPECT_FALSE(has_corrupt_copy(w.inst));
  }
  {
    // Of a log only its last 64 MiB are read: a bad byte before them spoils nothing, and a
    // character cut at their front is left out.
    World w;
    // The file is 2 bytes larger than the window, so the window begins at offset 2. Offset 0 holds
    // the bad byte FF and offset 1 holds E2, which leaves 82 AC at the front as the rest of a cut
    // character.
    const std::string cut = "\xE2\x82\xAC";  // the window begins at its second byte
    const std::string tail = "java.lang.OutOfMemoryError: Java heap space";
    make_large(w.inst / "logs" / "latest.log", (64ull << 20) + 2, "\xFF" + cut, tail);
    auto r = w.cmd("analyze_crash");
    ASSERT_TRUE(r.ok) << r.json;
    // The error stands at the very end of the file, so finding it shows that the window is taken
    // from the end and not from the start.
    EXPECT_EQ(r.value()["issues"], J::parse(R"([{"kind":"out_of_memory","current_max_mb":null}])"));
    const std::string excerpt = r.value()["raw_excerpt"];
    // The excerpt is limited to 4000 bytes and taken from the end: the 43 bytes of the tail and
    // the added line break make 44, which leaves 3956 for what stands before them.
    EXPECT_EQ(excerpt.size(), 4000u);
    EXPECT_TRUE(excerpt.ends_with(std::string(10, '\0') + tail + "\n"));
  }
}

}  // namespace
