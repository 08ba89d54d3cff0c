// The three store files at start-up and on save: defaults, round trips, the file format, the
// owner-only accounts file and the copy kept of a file that does not parse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

class Stores : public ::testing::Test {
 protected:
  fs::path root() const { return tmp_.path() / "ZarviLauncher"; }
  fs::path file(const char* name) const { return root() / name; }
  Result<AppState> init() { return AppState::init_at(Paths(root())); }

  // The corrupt copies kept beside `name`.
  std::vector<fs::path> corrupt_copies(const char* name) const {
    std::vector<fs::path> out;
    std::string prefix = std::string(name) + ".corrupt-";
    for (const auto& e : fs::directory_iterator(root()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }

  TempDir tmp_;
};

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

const char* kAccount =
    R"({"uuid":"0f0e0d0c-0b0a-0908-0706-050403020100","username":"Steve","mc_access_token":"AT",)"
    R"("mc_expires_at":"2025-03-01T10:15:00.25+02:00","ms_refresh_token":"RT"})";

TEST_F(Stores, FirstStartCreatesTheSkeletonAndWritesNoFile) {
  auto state = init();
  ASSERT_TRUE(state.ok()) << state.error().text();
  for (const char* d : {"instances", "versions", "libraries", "assets", "assets/indexes",
                        "assets/objects", "natives", "java"})
    EXPECT_TRUE(fs::is_directory(root() / d)) << d;
  for (const char* f : {"settings.json", "instances.json", "accounts.json"})
    EXPECT_FALSE(fs::exists(file(f))) << f;
  EXPECT_EQ(call(*state, "get_settings").json,
            R"({"default_min_ram_mb":1024,"default_max_ram_mb":4096,"java_path":null,"gc":"g1",)"
            R"("aikar_flags":false,"fast_start":false})");
  EXPECT_EQ(call(*state, "list_instances").json, "[]");
  EXPECT_TRUE(state->account_store->lock()->accounts.empty());
  EXPECT_FALSE(fs::exists(file("settings.json")));
}

TEST_F(Stores, SettingsRoundTripThroughTheFile) {
  {
    auto state = init();
    ASSERT_TRUE(state.ok());
    auto r = call(*state, "save_settings",
                  R"({"settings":{"default_min_ram_mb":4096,"default_max_ram_mb":1024,)"
                  R"("java_path":"/opt/jdk/bin/java","gc":"zgc","aikar_flags":true,"x":1}})");
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
  }
  EXPECT_EQ(read_text(file("settings.json")),
            "{\n"
            "  \"default_min_ram_mb\": 4096,\n"
            "  \"default_max_ram_mb\": 1024,\n"
            "  \"java_path\": \"/opt/jdk/bin/java\",\n"
            "  \"gc\": \"zgc\",\n"
            "  \"aikar_flags\": true,\n"
            "  \"fast_start\": false\n"
            "}");
  auto again = init();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(call(*again, "get_settings").json,
            R"({"default_min_ram_mb":4096,"default_max_ram_mb":1024,)"
            R"("java_path":"/opt/jdk/bin/java","gc":"zgc","aikar_flags":true,"fast_start":false})");
}

TEST_F(Stores, SettingsFileForms) {
  struct Row {
    const char* content;
    const char* read;  // get_settings after start-up
    bool corrupt;      // a copy is kept aside
  };
  const char* kDefault =
      R"({"default_min_ram_mb":1024,"default_max_ram_mb":4096,"java_path":null,"gc":"g1",)"
      R"("aikar_flags":false,"fast_start":false})";
  const Row rows[] = {
      {R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192})",
       R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192,"java_path":null,"gc":"g1",)"
       R"("aikar_flags":false,"fast_start":false})",
       false},
      {"[2048, 8192]",
       R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192,"java_path":null,"gc":"g1",)"
       R"("aikar_flags":false,"fast_start":false})",
       false},
      {R"({"default_max_ram_mb":8192})", kDefault, true},
      {R"({"default_min_ram_mb":1,"default_max_ram_mb":2,"gc":"ZGC"})", kDefault, true},
      {"{ not json", kDefault, true},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
       kDefault, true},
      {"", kDefault, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.content);
    TempDir tmp;
    fs::path root = tmp.path() / "ZarviLauncher";
    write_text(root / "settings.json", r.content);
    auto state = AppState::init_at(Paths(root));
    ASSERT_TRUE(state.ok()) << state.error().text();
    EXPECT_EQ(call(*state, "get_settings").json, r.read);
    // Loading never rewrites the file.
    EXPECT_EQ(read_text(root / "settings.json"), r.content);
    size_t copies = 0;
    for (const auto& e : fs::directory_iterator(root)) {
      if (e.path().filename().string().rfind("settings.json.corrupt-", 0) != 0) continue;
      ++copies;
      EXPECT_EQ(read_text(e.path()), r.content);
    }
    EXPECT_EQ(copies, r.corrupt ? 1u : 0u);
  }
}

TEST_F(Stores, SaveSettingsDropsUnknownKeysFromTheFile) {
  write_text(file("settings.json"),
             R"({"default_min_ram_mb":2048,"default_max_ram_mb":8192,"old":1})");
  auto state = init();
  ASSERT_TRUE(state.ok());
  auto r = call(*state, "save_settings", R"({"settings":[2048,8192]})");
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(read_text(file("settings.json")).find("old"), std::string::npos);
}

TEST_F(Stores, FailedSettingsSaveKeepsTheNewValuesInMemory) {
  auto state = init();
  ASSERT_TRUE(state.ok());
  // A non-empty directory where the file goes: the replacement cannot be moved over it.
  write_text(file("settings.json") / "blocker", "x");
  auto r = call(*state, "save_settings", R"({"settings":[512,1024]})");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error().rfind("io: ", 0), 0u) << r.error();
  EXPECT_EQ(call(*state, "get_settings").value()["default_min_ram_mb"], 512);
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator(root()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(Stores, InstancesFileIsReadWithOffsetsAndArrayFormsAndWrittenWhole) {
  write_text(file("instances.json"),
             R"({"instances":[{"id":"a","name":"Alpha","version_id":"1.20.1","loader":"fabric",)"
             R"("min_ram_mb":512,"max_ram_mb":2048,"created_at":"2024-05-01T10:00:00+02:00",)"
             R"("note":"dropped"},)"
             R"(["b","Beta","1.8.9",{"forge":null},1024,4096,"2024-05-01 08:00:00.000120Z",)"
             R"("2024-06-01T00:00:00.123456789123z",["p","v","1.0","Pack","https://i/x.png"],)"
             R"(true]]})");
  auto state = init();
  ASSERT_TRUE(state.ok()) << state.error().text();
  EXPECT_EQ(call(*state, "list_instances").json,
            R"([{"id":"a","name":"Alpha","version_id":"1.20.1","loader":"fabric","min_ram_mb":512,)"
            R"("max_ram_mb":2048,"created_at":"2024-05-01T08:00:00Z","last_played":null,)"
            R"("modpack":null,"pvp_boost_enabled":false},{"id":"b","name":"Beta",)"
            R"("version_id":"1.8.9","loader":"forge","min_ram_mb":1024,"max_ram_mb":4096,)"
            R"("created_at":"2024-05-01T08:00:00.000120Z",)"
            R"("last_played":"2024-06-01T00:00:00.123456789Z","modpack":{"project_id":"p",)"
            R"("version_id":"v","version_number":"1.0","name":"Pack",)"
            R"("icon_url":"https://i/x.png"},"pvp_boost_enabled":true}])");
  ASSERT_TRUE(call(*state, "delete_instance", R"({"id":"b"})").ok);
  EXPECT_EQ(read_text(file("instances.json")),
            "{\n"
            "  \"instances\": [\n"
            "    {\n"
            "      \"id\": \"a\",\n"
            "      \"name\": \"Alpha\",\n"
            "      \"version_id\": \"1.20.1\",\n"
            "      \"loader\": \"fabric\",\n"
            "      \"min_ram_mb\": 512,\n"
            "      \"max_ram_mb\": 2048,\n"
            "      \"created_at\": \"2024-05-01T08:00:00Z\",\n"
            "      \"last_played\": null,\n"
            "      \"modpack\": null,\n"
            "      \"pvp_boost_enabled\": false\n"
            "    }\n"
            "  ]\n"
            "}");
  ASSERT_TRUE(call(*state, "delete_instance", R"({"id":"a"})").ok);
  EXPECT_EQ(read_text(file("instances.json")), "{\n  \"instances\": []\n}");
}

TEST_F(Stores, UnparsableInstancesFileStartsEmptyAndIsKeptAside) {
  const std::string bad =
      R"({"instances":[{"id":"a","name":"A","version_id":"1","loader":"liteloader",)"
      R"("min_ram_mb":1,"max_ram_mb":2,"created_at":"2024-05-01T08:00:00Z"}]})";
  write_text(file("instances.json"), bad);
  auto state = init();
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(call(*state, "list_instances").json, "[]");
  EXPECT_EQ(read_text(file("instances.json")), bad);
  auto copies = corrupt_copies("instances.json");
  ASSERT_EQ(copies.size(), 1u);
  // The copy's name carries the UTC time of the load.
  std::string stamp = copies[0].filename().string().substr(strlen("instances.json.corrupt-"));
  EXPECT_TRUE(UtcTime::parse(stamp).ok()) << stamp;
  // The next save replaces the file; the copy stays.
  ASSERT_TRUE(call(*state, "create_instance", R"({"name":"n","versionId":"1.21"})").ok);
  EXPECT_NE(read_text(file("instances.json")), bad);
  EXPECT_EQ(read_text(copies[0]), bad);
}

TEST_F(Stores, AccountsFileRoundTripIsOwnerOnly) {
  write_text(file("accounts.json"),
             std::string(R"({"accounts":[)") + kAccount + R"(],"active_uuid":null,"v":2})");
  ::chmod(file("accounts.json").c_str(), 0644);
  auto state = init();
  ASSERT_TRUE(state.ok()) << state.error().text();
  {
    auto store = state->account_store->lock();
    ASSERT_EQ(store->accounts.size(), 1u);
    EXPECT_EQ(store->accounts[0].username, "Steve");
    EXPECT_EQ(store->accounts[0].mc_expires_at.to_rfc3339(), "2025-03-01T08:15:00.250Z");
    EXPECT_FALSE(store->active_uuid);
    store->active_uuid = store->accounts[0].uuid;
    ASSERT_TRUE(store->save(*state->paths).ok());
  }
  EXPECT_EQ(read_text(file("accounts.json")),
            "{\n"
            "  \"accounts\": [\n"
            "    {\n"
            "      \"uuid\": \"0f0e0d0c-0b0a-0908-0706-050403020100\",\n"
            "      \"username\": \"Steve\",\n"
            "      \"mc_access_token\": \"AT\",\n"
            "      \"mc_expires_at\": \"2025-03-01T08:15:00.250Z\",\n"
            "      \"ms_refresh_token\": \"RT\"\n"
            "    }\n"
            "  ],\n"
            "  \"active_uuid\": \"0f0e0d0c-0b0a-0908-0706-050403020100\"\n"
            "}");
  // The wider file was replaced by an owner-only one.
  EXPECT_EQ(mode_of(file("accounts.json")), 0600u);

  auto again = init();
  ASSERT_TRUE(again.ok());
  auto store = again->account_store->lock();
  ASSERT_EQ(store->accounts.size(), 1u);
  EXPECT_EQ(store->active_uuid.value_or(""), "0f0e0d0c-0b0a-0908-0706-050403020100");
}

TEST_F(Stores, EmptyAccountStoreIsWrittenOwnerOnlyUnderAnyUmask) {
  auto state = init();
  ASSERT_TRUE(state.ok());
  mode_t old = ::umask(0);
  Status st = state->account_store->lock()->save(*state->paths);
  ::umask(old);
  ASSERT_TRUE(st.ok()) << st.error().text();
  EXPECT_EQ(read_text(file("accounts.json")), "{\n  \"accounts\": [],\n  \"active_uuid\": null\n}");
  EXPECT_EQ(mode_of(file("accounts.json")), 0600u);
}

TEST_F(Stores, UnparsableAccountsFileStartsEmptyWithAnOwnerOnlyCopy) {
  // One account lacks its refresh token: the whole file is ignored.
  const std::string bad = R"({"accounts":[{"uuid":"u","username":"n","mc_access_token":"SECRET",)"
                          R"("mc_expires_at":"2025-03-01T08:15:00Z"}]})";
  write_text(file("accounts.json"), bad);
  ::chmod(file("accounts.json").c_str(), 0644);
  auto state = init();
  ASSERT_TRUE(state.ok());
  EXPECT_TRUE(state->account_store->lock()->accounts.empty());
  EXPECT_EQ(read_text(file("accounts.json")), bad);
  auto copies = corrupt_copies("accounts.json");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read_text(copies[0]), bad);
  EXPECT_EQ(mode_of(copies[0]), 0600u);
}

TEST_F(Stores, AStoreFileThatCannotBeReadStopsStartUp) {
  for (const char* name : {"accounts.json", "instances.json", "settings.json"}) {
    SCOPED_TRACE(name);
    TempDir tmp;
    fs::path root = tmp.path() / "ZarviLauncher";
    fs::create_directories(root / name);
    auto state = AppState::init_at(Paths(root));
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(state.error().kind(), LauncherError::Kind::Io);
    EXPECT_EQ(state.error().text(), "io: Is a directory (os error 21)");
  }
}

TEST_F(Stores, AStorePathThatIsNotARegularFileStopsStartUpWithoutBlocking) {
  for (const char* name : {"accounts.json", "instances.json", "settings.json"}) {
    SCOPED_TRACE(name);
    TempDir tmp;
    fs::path root = tmp.path() / "ZarviLauncher";
    fs::create_directories(root);
    ASSERT_EQ(::mkfifo((root / name).c_str(), 0600), 0);
    auto state = AppState::init_at(Paths(root));
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(state.error().text(), "io: not a regular file: " + (root / name).string());
  }
}

TEST_F(Stores, AWiderAccountsFileIsNarrowedAsSoonAsItIsRead) {
  write_text(file("accounts.json"),
             std::string(R"({"accounts":[)") + kAccount + R"(],"active_uuid":null})");
  ::chmod(file("accounts.json").c_str(), 0644);
  auto state = init();
  ASSERT_TRUE(state.ok()) << state.error().text();
  EXPECT_EQ(state->account_store->lock()->accounts.size(), 1u);
  EXPECT_EQ(mode_of(file("accounts.json")), 0600u);  // before any save
}

TEST_F(Stores, StoreFilesKeepTheUsersUmask) {
  auto state = init();
  ASSERT_TRUE(state.ok());
  struct Case {
    mode_t umask;
    mode_t settings, accounts;
  } cases[] = {{022, 0644, 0600}, {077, 0600, 0600}, {002, 0664, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    mode_t old = ::umask(c.umask);
    auto saved = call(*state, "save_settings",
                      R"({"settings":{"default_min_ram_mb":512,)"
                      R"("default_max_ram_mb":2048,"java_path":null,)"
                      R"("gc":"g1","aikar_flags":false,"fast_start":false}})");
    Status st = state->account_store->lock()->save(*state->paths);
    ::umask(old);
    ASSERT_TRUE(saved.ok) << saved.json;
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(mode_of(file("settings.json")), c.settings);
    EXPECT_EQ(mode_of(file("accounts.json")), c.accounts);
  }
}

TEST_F(Stores, OneCorruptCopyPerDistinctContent) {
  write_text(file("instances.json"), "{not json");
  ::chmod(file("instances.json").c_str(), 0644);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(init().ok());
  auto copies = corrupt_copies("instances.json");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(mode_of(copies[0]), 0600u);
  EXPECT_EQ(mode_of(file("instances.json")), 0600u);  // the corrupt original too
  // Other broken content is a copy of its own.
  write_text(file("instances.json"), "{also not json");
  ASSERT_TRUE(init().ok());
  ASSERT_TRUE(init().ok());
  copies = corrupt_copies("instances.json");
  ASSERT_EQ(copies.size(), 2u);
  std::set<std::string> contents;
  for (const auto& c : copies) contents.insert(read_text(c));
  EXPECT_EQ(contents, (std::set<std::string>{"{not json", "{also not json"}));
}

}  // namespace
