// The instance commands through the real dispatcher, against a temporary data directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "support/state_fixture.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::read_text;
using testing_support::ScopedEnv;
using testing_support::StateTest;
using testing_support::wait_until;
using testing_support::write_text;

namespace {

// Shorthands over the shared state fixture. Tests look at two copies of the instances, the one
// list_instances answers from and the one saved in instances.json, because a command can change
// the first and still fail to write the second.
class InstanceCommands : public StateTest {
 protected:
  // The arguments are raw JSON text. Ids and names pasted into it must need no escaping; tests
  // with backslashes or NUL bytes build the text with dump() instead.
  testing_support::Reply cmd(const char* name, const std::string& args) {
    return call(state(), name, args);
  }
  // A refused create is recorded with EXPECT, which does not stop the test, and gives an empty id,
  // so a later failure may only be a consequence of this one.
  std::string create(const std::string& name = "n") {
    auto r = cmd("create_instance", R"({"name":")" + name + R"(","versionId":"1.20.1"})");
    EXPECT_TRUE(r.ok) << r.json;
    return r.ok ? r.value()["id"].get<std::string>() : "";
  }
  nlohmann::json listed() { return call(state(), "list_instances").value(); }
  // Reads the file anew at each call, so it shows what the last save wrote. It needs a file with
  // valid JSON, since parse throws otherwise.
  nlohmann::json in_file() {
    return nlohmann::json::parse(read_text(root() / "instances.json"))["instances"];
  }
};

TEST_F(InstanceCommands, CreateMakesAFreshVanillaInstanceWithTheSettingsMemory) {
  // The settings' memory is copied as it is: no floor, no order check.
  ASSERT_TRUE(cmd("save_settings", R"({"settings":[4096,100]})").ok);
  // Taken before the command so that created_at has a lower bound. The comparison below allows
  // equality, as both readings can fall on the same tick.
  UtcTime before = UtcTime::now();
  auto r = cmd("create_instance", R"({"name":"","versionId":"no-such-version"})");
  ASSERT_TRUE(r.ok) << r.json;
  auto i = r.value();
  std::string id = i["id"];
  // Fatal on a wrong length, because the fixed positions below are indexed without further checks.
  // 36 is 32 hex digits plus 4 hyphens.
  ASSERT_EQ(id.size(), 36u);
  // Position 14 is the first digit of the third group (8 digits, hyphen, 4 digits, hyphen), where
  // a UUID holds its version; 4 means a random one.
  EXPECT_EQ(id[14], '4');
  // Hyphens at 8, 13, 18 and 23 split the id into groups of 8, 4, 4, 4 and 12. Only lower-case
  // digits pass, which matters because ids are later matched by exact bytes.
  for (size_t k = 0; k < id.size(); ++k) {
    if (k == 8 || k == 13 || k == 18 || k == 23)
      EXPECT_EQ(id[k], '-');
    else
      EXPECT_NE(std::string("0123456789abcdef").find(id[k]), std::string::npos) << id;
  }
  EXPECT_EQ(i["name"], "");
  EXPECT_EQ(i["version_id"], "no-such-version");
  EXPECT_EQ(i["loader"], "vanilla");
  EXPECT_EQ(i["min_ram_mb"], 4096);
  EXPECT_EQ(i["max_ram_mb"], 100);
  EXPECT_TRUE(i["last_played"].is_null());
  EXPECT_TRUE(i["modpack"].is_null());
  EXPECT_EQ(i["pvp_boost_enabled"], false);
  auto created = UtcTime::parse(i["created_at"].get<std::string>());
  ASSERT_TRUE(created.ok());
  EXPECT_LE(before, *created);
  // The answer's keys come in declaration order.
  EXPECT_EQ(r.json.rfind(R"({"id":)", 0), 0u);
  // The order is looked up in the raw text, since a parsed nlohmann::json object sorts its keys
  // and would hide it.
  EXPECT_NE(r.json.find(R"("created_at")"), std::string::npos);
  EXPECT_LT(r.json.find("created_at"), r.json.find("last_played"));
  // Saved and given its game directory.
  EXPECT_EQ(in_file(), nlohmann::json::array({i}));
  EXPECT_TRUE(fs::is_directory(root() / "instances" / id));
  // Same name again: a second instance with its own id.
  std::string other = create("");
  EXPECT_NE(other, id);
  EXPECT_EQ(listed().size(), 2u);
}

// The minimum is first raised to 256, then the maximum is raised to the stored minimum. So 0/0
// gives 256/256: the floor lifts the minimum and the order rule lifts the maximum after it. With
// 2048/1024 only the second step acts and gives 2048/2048.
TEST_F(InstanceCommands, UpdateRamAppliesTheFloorAndTheOrder) {
  struct Row {
    uint64_t min, max;
    uint64_t stored_min, stored_max;
  };
  // The rows sit on both sides of each limit: 256 is kept, 257 is kept and pulls a maximum of 0 up
  // to 257. 4294967295, the largest 32-bit value, is stored as it is, so there is no upper clamp.
  const Row rows[] = {
      {0, 0, 256, 256},
      {100, 4096, 256, 4096},
      {256, 100, 256, 256},
      {257, 0, 257, 257},
      {2048, 1024, 2048, 2048},
      {1024, 4294967295, 1024, 4294967295},
      {4294967295, 0, 4294967295, 4294967295},
  };
  std::string id = create();
  std::string other = create();
  // The rows run on the same instance one after another. A stored 2048/2048 is followed by a
  // minimum of 1024, which shows that earlier values do not act as a floor.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.min) + "/" + std::to_string(r.max));
    auto reply =
        cmd("update_instance_ram", R"({"id":")" + id + R"(","minRamMb":)" + std::to_string(r.min) +
                                       R"(,"maxRamMb":)" + std::to_string(r.max) + "}");
    ASSERT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(reply.json, "null");
    // Memory and file are both checked after each call, so a change that was applied but not saved
    // would show. Index 0 is the instance created first.
    for (const auto& list : {listed(), in_file()}) {
      EXPECT_EQ(list[0]["min_ram_mb"], r.stored_min);
      EXPECT_EQ(list[0]["max_ram_mb"], r.stored_max);
      EXPECT_EQ(list[1]["min_ram_mb"], 1024);  // the other instance keeps its values
    }
  }
}

TEST_F(InstanceCommands, RenameAndLoaderChangeOnlyTheirField) {
  std::string id = create("old");
  auto before = listed()[0];
  ASSERT_TRUE(cmd("rename_instance", R"({"id":")" + id + R"(","name":" spaced  "})").ok);
  // "vanilla" stands in the middle to show that a loader can be taken off again, and "quilt" comes
  // last so that the final value differs from the one the instance began with.
  for (const char* loader : {"fabric", "forge", "quilt", "neoforge", "vanilla", "quilt"}) {
    auto r = cmd("set_instance_loader", R"({"id":")" + id + R"(","loader":")" + loader + "\"}");
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(in_file()[0]["loader"], loader);
  }
  auto after = listed()[0];
  EXPECT_EQ(after["name"], " spaced  ");
  EXPECT_EQ(after["loader"], "quilt");
  // With the two changed fields put back, one comparison covers the remaining fields, including
  // ones added to the instance later.
  after["name"] = before["name"];
  after["loader"] = before["loader"];
  EXPECT_EQ(after, before);
}

TEST_F(InstanceCommands, UnknownIdIsNotFoundAndTouchesNoFile) {
  const std::pair<const char*, const char*> rows[] = {
      {"rename_instance", R"({"id":"nope","name":"x"})"},
      {"set_instance_loader", R"({"id":"nope","loader":"fabric"})"},
      {"update_instance_ram", R"({"id":"nope","minRamMb":1,"maxRamMb":2})"},
  };
  for (const auto& [command, args] : rows) {
    SCOPED_TRACE(command);
    auto r = cmd(command, args);
    EXPECT_FALSE(r.ok);
    // The error is itself a JSON string, so the raw answer has quotes around it; error() gives the
    // text without them.
    EXPECT_EQ(r.json, R"("instance not found: nope")");
    // No instance has been created yet, so a file here could only come from a command that saved
    // in spite of the failed lookup.
    EXPECT_FALSE(fs::exists(root() / "instances.json"));
  }
  // Ids are compared byte for byte.
  std::string id = create();
  std::string upper = id;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(cmd("rename_instance", R"({"id":")" + upper + R"(","name":"x"})").error(),
            "instance not found: " + upper);
  // The id is sent with a space in front and is not trimmed. The message therefore has two spaces,
  // one of its own and one from the id.
  EXPECT_EQ(cmd("rename_instance", R"({"id":" )" + id + R"(","name":"x"})").error(),
            "instance not found:  " + id);
}

TEST_F(InstanceCommands, DuplicateIdsActOnTheFirstAndDeleteRemovesBoth) {
  // Each instance is an array, with its values identified by position: id first, name second,
  // loader fourth. The fields after the time are left out. The two entries with id "d" enclose
  // "e", so acting on the first match and acting on the last give different results.
  write_text(root() / "instances.json",
             R"({"instances":[["d","first","1","vanilla",1,2,"2024-05-01T08:00:00Z"],)"
             R"(["e","middle","1","vanilla",1,2,"2024-05-01T08:00:00Z"],)"
             R"(["d","second","1","vanilla",1,2,"2024-05-01T08:00:00Z"]]})");
  // Must follow the write, so that the state is loaded with these three entries.
  ASSERT_TRUE(start());
  ASSERT_TRUE(cmd("rename_instance", R"({"id":"d","name":"renamed"})").ok);
  ASSERT_TRUE(cmd("set_instance_loader", R"({"id":"d","loader":"forge"})").ok);
  auto l = listed();
  EXPECT_EQ(l[0]["name"], "renamed");
  EXPECT_EQ(l[0]["loader"], "forge");
  EXPECT_EQ(l[2]["name"], "second");
  EXPECT_EQ(l[2]["loader"], "vanilla");
  // Unlike rename and loader change, which stop at the first match, delete drops each entry with
  // the id: three entries become one.
  ASSERT_TRUE(cmd("delete_instance", R"({"id":"d"})").ok);
  l = listed();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["id"], "e");
  EXPECT_EQ(in_file(), l);
}

TEST_F(InstanceCommands, DeleteRemovesTheGameDirectoryEvenOfAnUnstoredId) {
  std::string id = create();
  // A file two levels down shows that the directory is removed with its contents; removing only an
  // empty directory would fail here.
  write_text(root() / "instances" / id / "mods" / "a.jar", "jar");
  auto r = cmd("delete_instance", R"({"id":")" + id + "\"}");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "null");
  EXPECT_FALSE(fs::exists(root() / "instances" / id));
  EXPECT_EQ(in_file(), nlohmann::json::array());
  // An id no instance has: the store is saved unchanged and its directory still goes.
  write_text(root() / "instances" / "stray" / "x.txt", "x");
  // With the file gone, its return after the next delete proves that a save takes place even when
  // no entry matched.
  fs::remove(root() / "instances.json");
  ASSERT_TRUE(cmd("delete_instance", R"({"id":"stray"})").ok);
  EXPECT_FALSE(fs::exists(root() / "instances" / "stray"));
  // Pins the exact format: an indent of two spaces and no newline at the end.
  EXPECT_EQ(read_text(root() / "instances.json"), "{\n  \"instances\": []\n}");
  // No directory at all: still null.
  EXPECT_EQ(cmd("delete_instance", R"({"id":"never-was"})").json, "null");
  // A regular file in the directory's place is no game directory: it stays.
  write_text(root() / "instances" / "plain-file", "not a directory");
  EXPECT_EQ(cmd("delete_instance", R"({"id":"plain-file"})").json, "null");
  EXPECT_EQ(read_text(root() / "instances" / "plain-file"), "not a directory");
}

// Ids that are not one plain path component never reach the file system.
const char* const kUnsafeIds[] = {"",     ".",          "..",      "../outside", "a/b",
                                  "a/..", "/tmp/abs",   "a\\\\b",  "..\\\\..",   "x/",
                                  "/",    "..\\u0000x", "\\u0000", "sub/."};

std::string decoded(const char* json_text) {
  return nlohmann::json::parse(std::string("\"") + json_text + "\"").get<std::string>();
}

TEST_F(InstanceCommands, DeleteWithAnUnsafeIdTouchesNoDirectory) {
  std::string id = create();
  // One file is planted in each place a bad id could lead to: inside "instances" for "a/b" and
  // "a/..", beside it for "../outside", and in a stored instance's directory for ids that resolve
  // to "instances" itself.
  write_text(root() / "instances" / "a" / "b" / "keep.txt", "k");
  write_text(root() / "outside" / "keep.txt", "k");
  write_text(root() / "instances" / id / "keep.txt", "k");
  fs::path abs = tmp() / "abs";
  write_text(abs / "keep.txt", "k");
  for (const char* raw : kUnsafeIds) {
    std::string unsafe = decoded(raw);
    // The absolute id is replaced by a directory that exists in this test's own temporary tree.
    // Appending an absolute fs::path discards the left side, so a plain join would lead straight
    // to it.
    if (unsafe == "/tmp/abs") unsafe = abs.string();
    SCOPED_TRACE(raw);
    auto r = cmd("delete_instance", nlohmann::json({{"id", unsafe}}).dump());
    // Delete does not report a bad id. It answers null, as it does for an id that no instance has,
    // and merely leaves the directories alone.
    EXPECT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
    // The other commands only look the id up in the store.
    EXPECT_EQ(
        cmd("rename_instance", nlohmann::json({{"id", unsafe}, {"name", "x"}}).dump()).error(),
        "instance not found: " + unsafe);
    EXPECT_EQ(
        cmd("set_instance_loader", nlohmann::json({{"id", unsafe}, {"loader", "fabric"}}).dump())
            .error(),
        "instance not found: " + unsafe);
  }
  for (const fs::path& p :
       {root() / "instances" / "a" / "b" / "keep.txt", root() / "outside" / "keep.txt",
        root() / "instances" / id / "keep.txt", abs / "keep.txt"})
    EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_EQ(listed().size(), 1u);
}

// Puts a script named xdg-open first in PATH. It logs how it was called, so tests can check the
// argument without opening a window.
class FakeXdgOpen : public InstanceCommands {
 protected:
  void SetUp() override {
    // The base must be set up first, since the paths below are built from tmp().
    InstanceCommands::SetUp();
    bin_ = tmp() / "bin";
    log_ = tmp() / "opened.txt";
    // The shell's printf repeats its format for each argument, first the count and then the
    // arguments themselves, and echo ends the line. One argument /d gives "1|/d|". The count would
    // expose a path with spaces that had been split.
    write_text(bin_ / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + log_.string() +
                                      "'\necho >> '" + log_.string() + "'\n");
    // Without the execute bit the script could not be started.
    fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
    path_ = std::make_unique<ScopedEnv>("PATH", (bin_.string() + ":/usr/bin:/bin").c_str());
  }
  // The lines the fake wrote: "<argument count>|<argument>|".
  std::string opened() { return read_text(log_); }

  fs::path bin_, log_;
  // Held by pointer because its value depends on bin_, which is only known in SetUp.
  std::unique_ptr<ScopedEnv> path_;
};

// Children of this process that have ended but were not waited for.
int zombie_children() {
  int n = 0;
  std::string me = std::to_string(::getpid());
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string stat = read_text(e.path() / "stat");
    // The process name stands in parentheses and may itself contain spaces and parentheses, so the
    // fields are counted from the last one. In "12 (a) b) Z 7" the state is Z and the parent is 7.
    auto close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == me && state == "Z") ++n;
  }
  return n;
}

TEST_F(FakeXdgOpen, OpenFolderCreatesTheDirectoryAndStartsXdgOpenWithIt) {
  std::string id = create();
  // Create has already made the directory; it is removed so that its return can be credited to the
  // open command.
  fs::remove_all(root() / "instances" / id);
  auto r = cmd("open_instance_folder", R"({"instanceId":")" + id + "\"}");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "null");
  EXPECT_TRUE(fs::is_directory(root() / "instances" / id));
  std::string want = "1|" + (root() / "instances" / id).string() + "|\n";
  // The command answers without waiting for the child, so the log is polled. The newline is part
  // of the wanted text, as the script writes it in a separate append.
  EXPECT_TRUE(wait_until([&] { return opened() == want; })) << opened();
  // Any plain id is opened, stored or not.
  ASSERT_TRUE(cmd("open_instance_folder", R"({"instanceId":"not stored"})").ok);
  EXPECT_TRUE(fs::is_directory(root() / "instances" / "not stored"));
  // The script appends, so the wanted text grows by one line for each start.
  want += "1|" + (root() / "instances" / "not stored").string() + "|\n";
  EXPECT_TRUE(wait_until([&] { return opened() == want; })) << opened();
  // The ended children are reaped.
  EXPECT_TRUE(wait_until([] { return zombie_children() == 0; }));
}

TEST_F(FakeXdgOpen, OpenFolderWithAnUnsafeIdIsNotFoundAndStartsNothing) {
  for (const char* raw : kUnsafeIds) {
    std::string unsafe = decoded(raw);
    SCOPED_TRACE(raw);
    auto r = cmd("open_instance_folder", nlohmann::json({{"instanceId", unsafe}}).dump());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), "instance not found: " + unsafe);
  }
  // The script creates the log on its first run, so a missing log means that it wrote nothing for
  // these ids.
  EXPECT_FALSE(fs::exists(log_));
  EXPECT_FALSE(fs::exists(root() / "outside"));
  EXPECT_FALSE(fs::exists(root() / "instances" / "a"));
}

TEST_F(InstanceCommands, OpenFolderWithoutXdgOpenFails) {
  // Nothing creates this directory, so the search for the program finds nothing. That is ENOENT,
  // the "os error 2" in the message.
  ScopedEnv path("PATH", (tmp() / "empty").c_str());
  auto r = cmd("open_instance_folder", R"({"instanceId":"x"})");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "xdg-open: No such file or directory (os error 2)");
}

TEST_F(InstanceCommands, OpenFolderThatCannotBeCreatedIsAnIoError) {
  write_text(root() / "instances" / "file", "not a directory");
  auto r = cmd("open_instance_folder", R"({"instanceId":"file"})");
  EXPECT_FALSE(r.ok);
  // Only the prefix is checked, as the rest depends on the system. It also tells a failed
  // directory from a failed start, whose message begins with "xdg-open: ".
  EXPECT_EQ(r.error().rfind("io: ", 0), 0u) << r.error();
}

TEST_F(InstanceCommands, FailuresKeepTheChangeInMemory) {
  // The store file cannot be replaced: create fails, yet the instance is listed.
  write_text(root() / "instances.json" / "blocker", "x");
  // Writing "blocker" made instances.json a directory with something in it, and a file cannot be
  // renamed over that.
  auto r = cmd("create_instance", R"({"name":"mem","versionId":"1"})");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error().rfind("io: ", 0), 0u) << r.error();
  ASSERT_EQ(listed().size(), 1u);
  std::string id = listed()[0]["id"];
  EXPECT_FALSE(fs::exists(root() / "instances" / id));  // no directory after a failed save
  // The instance exists only in memory here. Rename still finds it and applies the new name before
  // its own save fails.
  r = cmd("rename_instance", R"({"id":")" + id + R"(","name":"changed"})");
  EXPECT_EQ(r.error().rfind("io: ", 0), 0u) << r.error();
  EXPECT_EQ(listed()[0]["name"], "changed");
  // A delete whose save fails leaves the game directory alone.
  std::string other = "kept-dir";
  write_text(root() / "instances" / other / "keep.txt", "k");
  // Delete saves first and removes the directory afterwards, so a failed save cannot cost the user
  // their files.
  r = cmd("delete_instance", R"({"id":")" + other + "\"}");
  EXPECT_EQ(r.error().rfind("io: ", 0), 0u) << r.error();
  EXPECT_TRUE(fs::exists(root() / "instances" / other / "keep.txt"));
  // Once the file can be written again, the next save carries everything.
  fs::remove_all(root() / "instances.json");
  // This call sends no name. That "changed" reaches the file shows that a save writes the whole
  // list and not just the latest change. 512/1 is stored as 512/512 by the order rule.
  ASSERT_TRUE(
      cmd("update_instance_ram", R"({"id":")" + id + R"(","minRamMb":512,"maxRamMb":1})").ok);
  EXPECT_EQ(in_file()[0]["name"], "changed");
  EXPECT_EQ(in_file()[0]["max_ram_mb"], 512);
}

TEST_F(InstanceCommands, CreateWhoseDirectoryCannotBeMadeFailsButIsSaved) {
  // A regular file takes the place of the parent directory, so the save succeeds and the step
  // after it fails. The instance is not taken back: it stays in the list and in the file.
  fs::remove_all(root() / "instances");
  write_text(root() / "instances", "a file in the way");
  auto r = cmd("create_instance", R"({"name":"n","versionId":"1"})");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error().rfind("io: ", 0), 0u) << r.error();
  EXPECT_EQ(in_file().size(), 1u);
  EXPECT_EQ(listed().size(), 1u);
}

}  // namespace
