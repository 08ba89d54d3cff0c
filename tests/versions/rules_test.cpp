// Library rules, library keys and the class path.
#include <gtest/gtest.h>

#include "versions/rules.hpp"

using namespace versions;
using namespace versions::install;

namespace {

// The rules text is pasted into the document as raw JSON, so "null" yields a rules member that is
// present but null, not a string. Both results are dereferenced unchecked, so callers must pass
// valid JSON.
Library lib_with_rules(const std::string& rules_json) {
  auto v = json::parse(R"({"name":"g:a:1","rules":)" + rules_json + "}");
  return *json::read<Library>(*v);
}

}  // namespace

TEST(LibraryAllowed, Table) {
  struct Case {
    const char* rules;
    bool allowed;
  };
  // The rows fix the order of decisions. A missing or null list allows, while an empty list or one
  // with no matching rule denies. After a general allow, a disallow for linux wins, but one for
  // osx does not apply. Names are case-sensitive, and the expected values assume an x86_64 Linux
  // host.
  const Case cases[] = {
      {"null", true},
      {"[]", false},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", true},
      {R"([{"action":"allow","os":{"name":"osx"}}])", false},
      {R"([{"action":"allow"},{"action":"disallow","os":{"name":"linux"}}])", false},
      {R"([{"action":"allow","os":{"name":"linux","arch":"x86"}}])", false},
      {R"([{"action":"allow","os":{"name":"linux","arch":"x86_64"}}])", true},
      {R"([{"action":"allow","os":{"name":"linux"}}])", true},
      {R"([{"action":"allow","os":{"name":"Linux"}}])", false},
      {R"([{"action":"allow","os":{"version":"^10\\."}}])", true},
      {R"([{"action":"allow","os":{}}])", true},
      {R"([{"action":"Allow"}])", false},
      {R"([{"action":"disallow"}])", false},
      {R"([{"action":"allow","features":{"is_demo_user":true}}])", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(library_allowed(lib_with_rules(c.rules)), c.allowed) << c.rules;
  // Built without the JSON reader, so this checks the default state of the rules member.
  Library no_rules;
  no_rules.name = "g:a:1";
  EXPECT_TRUE(library_allowed(no_rules));
}

TEST(MavenGa, Table) {
  // The key drops the third part and keeps the fourth: "a:b:c:d:e" gives "a:b:d". An empty fourth
  // part still leaves its colon, so "a:b:c:" gives "a:b:".
  const std::pair<const char*, const char*> cases[] = {
      {"org.lwjgl:lwjgl:3.3.1", "org.lwjgl:lwjgl"},
      {"org.lwjgl:lwjgl:3.3.1:natives-linux", "org.lwjgl:lwjgl:natives-linux"},
      {"a:b:c:d:e", "a:b:d"},
      {"a:b", "a:b"},
      {"plain", "plain"},
      {"", ""},
      {"a:b:c:", "a:b:"},
      {"a::c", "a:"},
      {"g:a:1@zip", "g:a"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(maven_ga(name), key) << name;
}

TEST(ClasspathEntries, AllowedLibrariesThenClientJar) {
  // Of the four libraries, g:off is dropped by its empty rules list and g:none because it has no
  // artifact to put on the path.
  auto m = read_version_meta(
      R"({"id":"1.20.1","mainClass":"M","downloads":{"client":{"url":"u","sha1":"s","size":1}},)"
      R"("libraries":[)"
      R"({"name":"g:one:1","downloads":{"artifact":{"path":"g/one.jar","url":"u","sha1":"s","size":1}}},)"
      R"({"name":"g:off:1","rules":[],"downloads":{"artifact":{"path":"g/off.jar","url":"u","sha1":"s","size":1}}},)"
      R"({"name":"g:none:1"},)"
      R"({"name":"g:one:2:natives","downloads":{"artifact":{"path":"g/two.jar","url":"u","sha1":"s","size":1}}}],)"
      R"("assetIndex":{"id":"5","url":"u","sha1":"s","size":1,"totalSize":2},"type":"release"})");
  ASSERT_TRUE(m) << m.error().text();
  auto cp = classpath_entries(*m, "/data", "1.20.1");
  ASSERT_EQ(cp.size(), 3u);
  EXPECT_EQ(cp[0].key, "g:one");
  EXPECT_EQ(cp[0].path, "/data/libraries/g/one.jar");
  EXPECT_EQ(cp[1].key, "g:one:natives");
  EXPECT_EQ(cp[1].path, "/data/libraries/g/two.jar");
  // The client jar comes last and has an empty key, since it has no Maven name.
  EXPECT_EQ(cp[2].key, "");
  EXPECT_EQ(cp[2].path, "/data/versions/1.20.1/1.20.1.jar");

  m->libraries.clear();
  auto only_client = classpath_entries(*m, "/data", "x");
  ASSERT_EQ(only_client.size(), 1u);
  EXPECT_EQ(only_client[0].path, "/data/versions/x/x.jar");
}
