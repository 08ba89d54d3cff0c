// instances.json at start-up and on save: the forms it is read in, the file written whole, and
// the copy kept of a file that does not parse.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/state_fixture.hpp"

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::read_text;
using testing_support::StateDir;
using testing_support::write_text;

namespace {

// Joins the test base with StateDir, which supplies root(), init() and corrupt_copies(). A new
// fixture object is built for each test, so each starts from its own StateDir.
struct Stores : ::testing::Test, StateDir {};

TEST_F(Stores, InstancesFileIsReadWithOffsetsAndArrayFormsAndWrittenWhole) {
  // The first entry is an object and leaves out last_played, modpack and the boost flag, which
  // then read as null, null and false. The second is an array whose values are taken by position,
  // with its modpack as a nested array. Its loader is an object whose single key is the name, so
  // {"forge":null} reads as "forge".
  write_text(root() / "instances.json",
             R"({"instances":[{"id":"a","name":"Alpha","version_id":"1.20.1","loader":"fabric",)"
             R"("min_ram_mb":512,"max_ram_mb":2048,"created_at":"2024-05-01T10:00:00+02:00",)"
             R"("note":"dropped"},)"
             R"(["b","Beta","1.8.9",{"forge":null},1024,4096,"2024-05-01 08:00:00.000120Z",)"
             R"("2024-06-01T00:00:00.123456789123z",["p","v","1.0","Pack","https://i/x.png"],)"
             R"(true]]})");
  // The file has to be in place before init, which is when it is read.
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
  // Deleting b forces a save, which shows how the remaining entry is written: in the object form,
  // with its time in UTC, the defaults filled in and the unknown "note" gone.
  ASSERT_TRUE(call(*state, "delete_instance", R"({"id":"b"})").ok);
  EXPECT_EQ(read_text(root() / "instances.json"),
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
  // An empty list stays on one line, and the file has no newline at its end.
  EXPECT_EQ(read_text(root() / "instances.json"), "{\n  \"instances\": []\n}");
}

// The text is valid JSON, but its loader value is not accepted, and that one value is enough to
// reject the whole file, not just the entry.
TEST_F(Stores, UnparsableInstancesFileStartsEmptyAndIsKeptAside) {
  const std::string bad =
      R"({"instances":[{"id":"a","name":"A","version_id":"1","loader":"liteloader",)"
      R"("min_ram_mb":1,"max_ram_mb":2,"created_at":"2024-05-01T08:00:00Z"}]})";
  write_text(root() / "instances.json", bad);
  auto state = init();
  // A rejected file is no start-up error: init succeeds and the list is empty.
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(call(*state, "list_instances").json, "[]");
  // Loading leaves the original untouched; it is copied, not moved, so its content exists twice
  // until the next save.
  EXPECT_EQ(read_text(root() / "instances.json"), bad);
  auto copies = corrupt_copies("instances.json");
  // ASSERT, because the lines below read copies[0].
  ASSERT_EQ(copies.size(), 1u);
  // The copy's name carries the UTC time of the load.
  std::string stamp = copies[0].filename().string().substr(strlen("instances.json.corrupt-"));
  EXPECT_TRUE(UtcTime::parse(stamp).ok()) << stamp;
  // The next save replaces the file; the copy stays.
  ASSERT_TRUE(call(*state, "create_instance", R"({"name":"n","versionId":"1.21"})").ok);
  EXPECT_NE(read_text(root() / "instances.json"), bad);
  EXPECT_EQ(read_text(copies[0]), bad);
}

}  // namespace
