// Downloading Mojang's Java runtime from a loopback runtime index.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/sha1.hpp"
#include "java/runtime.hpp"
#include "support/fixture_server.hpp"
#include "support/support.hpp"

namespace {

// Each test plays Mojang's part with a loopback server: a runtime index names a manifest, and the
// manifest names the files to fetch. The Runtime fixture serves that chain and runs the installer
// against a temporary data folder, recording each progress call. A manifest must be served before
// ensure() is called, unless the test expects the call to fail or to need no request. Results are
// then read from three places: the returned choice, the files on disk and the server's request
// log. The last test swaps the process-wide source of system candidates and sets it back at its
// end.
const std::string kIndex = std::string("/runtime") + java::kRuntimeIndexPath;

namespace fs = std::filesystem;
using testing_support::FixtureServer;
using testing_support::read_text;
using testing_support::TempDir;
using testing_support::write_text;

// The version goes to standard error, and the 17 that the first test expects is read from this
// output.
const char* kJavaScript = "#!/bin/sh\necho 'openjdk version \"17.0.9\"' >&2\n";

// Members are built in the order they stand, so paths can use dir. The progress callback captures
// this, so a Runtime has to stay where it was created.
struct Runtime {
  FixtureServer srv;
  TempDir dir;
  Paths paths{dir.path() / "data"};
  http::Client client;
  std::vector<std::string> progress;
  // Each call becomes one string of stage, current and total, such as "java 8/11", so a test can
  // compare the whole sequence at once.
  events::ProgressFn on_progress = [this](std::string_view s, uint64_t c, uint64_t t) {
    progress.push_back(std::string(s) + " " + std::to_string(c) + "/" + std::to_string(t));
  };

  // Serves the manifest (its "files" object as given) under an index for "comp".
  void serve(const std::string& files_json, bool good_sha1 = true) {
    auto m = srv.add_json("/runtime/manifest.json", "{\"files\":" + files_json + "}");
    // Forty zeros have the form of a SHA-1 but do not match the manifest's body, which makes the
    // download fail its hash check.
    std::string sha1 = good_sha1 ? m.sha1 : std::string(40, '0');
    // The size given here is 1, less than any manifest served, and the downloads still succeed:
    // the installer does not hold the manifest to that size.
    srv.add_json(kIndex, R"({"linux":{"comp":[{"manifest":{"sha1":")" + sha1 +
                             R"(","size":1,"url":")" + m.url + R"("}}]}})");
  }
  // Registers the body with the server as a side effect and returns the manifest entry for it. The
  // path only names the file on the server; where it gets installed is decided by the key the
  // caller puts before the entry, so "java" here can become "bin/java".
  std::string file_entry(const std::string& path, const std::string& body, bool exec = false) {
    auto f = srv.add_file("/runtime/files/" + path, body);
    return R"({"type":"file","executable":)" + std::string(exec ? "true" : "false") +
           R"(,"downloads":{"raw":{"url":")" + f.url + R"(","sha1":")" + f.sha1 + R"("}}})";
  }
  Result<java::JavaChoice> ensure() {
    return java::ensure_mojang_jre(client, paths, "comp", srv.url("/runtime"), on_progress);
  }
  fs::path dir_of() { return paths.java() / "comp"; }
};

TEST(JavaRuntime, DownloadsFilesLinksAndKeepsThemInside) {
  Runtime r;
  // An ordinary file lies where the manifest wants a link, so the installer has to replace it.
  write_text(r.dir_of() / "lib/was-a-file", "old");
  // Eleven entries, good and bad together. From comp/lib, "../../outside" leads to a sibling of
  // comp, and "../lib/../../outside" ends at the same place after a detour through lib. The key
  // "lib/./dot" would stay inside, yet it is refused for its "." part.
  r.serve(
      "{\"bin\":{\"type\":\"directory\"},\"bin/java\":" + r.file_entry("java", kJavaScript, true) +
      ",\"lib\":{\"type\":\"directory\"},"
      "\"lib/was-a-file\":{\"type\":\"link\",\"target\":\"../bin/java\"},"
      "\"lib/abs\":{\"type\":\"link\",\"target\":\"/etc/passwd\"},"
      "\"lib/up\":{\"type\":\"link\",\"target\":\"../../outside\"},"
      "\"lib/sneaky\":{\"type\":\"link\",\"target\":\"../lib/../../outside\"},"
      "\"up\":{\"type\":\"link\",\"target\":\"..\"},"
      "\"../escape\":" +
      r.file_entry("escape", "x") + ",\"/abs\":" + r.file_entry("abs", "x") +
      ",\"lib/./dot\":" + r.file_entry("dot", "x") + "}");
  auto choice = r.ensure();
  ASSERT_TRUE(choice) << choice.error().text();
  EXPECT_EQ(choice->path, r.dir_of() / "bin/java");
  EXPECT_EQ(choice->major, 17u);
  struct stat st {};
  ASSERT_EQ(stat(choice->path.c_str(), &st), 0);
  // The mode follows from "executable": true in the manifest entry.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_TRUE(fs::is_symlink(r.dir_of() / "lib/was-a-file"));
  EXPECT_EQ(fs::read_symlink(r.dir_of() / "lib/was-a-file"), "../bin/java");
  // symlink_status looks at the link itself. A plain exists() follows it, so a wrongly created
  // link to a missing target would pass as absent.
  for (const char* refused : {"lib/abs", "lib/up", "lib/sneaky", "up", "lib/dot"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(r.dir_of() / refused))) << refused;
  EXPECT_FALSE(fs::exists(r.paths.java() / "escape"));
  EXPECT_FALSE(fs::exists(r.paths.java() / "outside"));
  // Refused entries count towards the total and the current value too, which is why it reaches 11
  // of 11.
  EXPECT_EQ(r.progress, (std::vector<std::string>{"java-manifest 0/1", "java-manifest 1/1",
                                                  "java 8/11", "java 11/11"}));

  // The second time the runtime is there: no request at all.
  r.srv.clear_log();
  // Both records are emptied, so whatever they hold afterwards comes from the second call.
  r.progress.clear();
  ASSERT_TRUE(r.ensure());
  EXPECT_TRUE(r.srv.requests().empty());
  EXPECT_TRUE(r.progress.empty());
}

TEST(JavaRuntime, ProgressEveryEighthEntry) {
  // 20 ends between two multiples of eight and gets a closing report, 16 ends on one and must not
  // be reported twice, and 0 gives no report.
  for (int n : {20, 16, 0}) {
    Runtime r;
    std::string files = "{";
    for (int i = 0; i < n; ++i)
      files += std::string(i ? "," : "") + "\"d" + std::to_string(100 + i) +
               "\":{\"type\":\"directory\"}";
    r.serve(files + "}");
    (void)r.ensure();  // no bin/java: not usable
    std::vector<std::string> java;
    // The space after "java" keeps the "java-manifest" reports out.
    for (auto& p : r.progress)
      if (p.rfind("java ", 0) == 0) java.push_back(p);
    std::vector<std::string> expected;
    if (n == 20) expected = {"java 8/20", "java 16/20", "java 20/20"};
    if (n == 16) expected = {"java 8/16", "java 16/16"};
    EXPECT_EQ(java, expected) << n;
  }
}

TEST(JavaRuntime, Failures) {
  struct Case {
    const char* name;
    std::string files;
    bool good_sha1;
    std::string error;
  };
  Runtime probe;  // only for building file entries' urls
  // An entry that is a file but lacks a part of its download fails by name. Entries without a
  // usable type are passed over, so those cases fail only at the end, when no bin/java is found.
  std::vector<Case> cases = {
      {"file without downloads", R"({"bin/java":{"type":"file"}})", true,
       "no downloads for bin/java"},
      {"file without raw", R"({"a":{"type":"file","downloads":{}}})", true,
       "no raw download for a"},
      {"file without url", R"({"a":{"type":"file","downloads":{"raw":{"sha1":"x"}}}})", true,
       "no url for a"},
      {"file without sha1",
       R"({"a":{"type":"file","downloads":{"raw":{"url":"http://127.0.0.1:1/"}}}})", true,
       "no sha1 for a"},
      // A value of another type counts as absent.
      {"url that is no text", R"({"a":{"type":"file","downloads":{"raw":{"url":5,"sha1":"x"}}}})",
       true, "no url for a"},
      // A value that is no object has no members.
      {"downloads that are no object", R"({"a":{"type":"file","downloads":"x"}})", true,
       "no raw download for a"},
      {"raw that is no object", R"({"a":{"type":"file","downloads":{"raw":null}}})", true,
       "no url for a"},
      // Nor does a value in array form, which is no object.
      {"downloads in array form",
       R"({"a":{"type":"file","downloads":[{"url":"http://127.0.0.1:1/","sha1":"x"}]}})", true,
       "no raw download for a"},
      {"entry in array form", R"({"a":["file",{"raw":{"url":"http://127.0.0.1:1/"}}]})", true,
       "no compatible java found"},
      {"entries of no type or another are skipped",
       R"({"a":"x","b":{"type":7,"downloads":{}},"c":{"type":"socket"}})", true,
       "no compatible java found"},
      {"manifest not what the index vouches for", "{}", false, "hash mismatch for "},
      {"no files object", "[]", true, "Mojang JRE manifest missing files"},
      {"nothing usable downloaded", "{}", true, "no compatible java found"},
  };
  for (const auto& c : cases) {
    Runtime r;
    r.serve(c.files, c.good_sha1);
    auto res = r.ensure();
    ASSERT_FALSE(res) << c.name;
    // Only as many characters as the table gives are compared, so a case may state just the
    // beginning of its message.
    EXPECT_EQ(res.error().text().substr(0, c.error.size()), c.error) << c.name;
  }
  // Each of these indexes lacks a usable manifest for "comp" on linux, whether the component is
  // absent, empty or of the wrong shape. All must give the same message, not a parse error.
  for (const char* index :
       {R"({"linux":{"other":[]}})", R"({"linux":{"comp":[]}})", R"({"linux":{"comp":{}}})",
        R"({"linux":{"comp":["x"]}})", R"({"linux":{"comp":[{"manifest":{"url":5}}]}})",
        R"({"linux":[]})", "[]"}) {
    Runtime r;
    r.srv.add_json(kIndex, index);
    auto res = r.ensure();
    ASSERT_FALSE(res) << index;
    EXPECT_EQ(res.error().text(), "no Mojang JRE for component=comp platform=linux") << index;
  }
}

TEST(JavaRuntime, DownloadedRuntimeWithAnUnreadableVersionCountsAs21) {
  Runtime r;
  r.serve("{\"bin\":{\"type\":\"directory\"},\"bin/java\":" +
          r.file_entry("java", "#!/bin/sh\necho 'openjdk version \"23-ea\"' >&2\n", true) + "}");
  auto choice = r.ensure();
  ASSERT_TRUE(choice) << choice.error().text();
  EXPECT_EQ(choice->path, r.dir_of() / "bin/java");
  // "23-ea" has no readable major version, so the result is the fallback 21, neither 23 nor a
  // failure.
  EXPECT_EQ(choice->major, 21u);
}

TEST(JavaRuntime, KeepsAnExistingRuntimeWhateverItsVersion) {
  Runtime r;
  write_text(r.dir_of() / "bin/java", "#!/bin/sh\necho 'java version \"1.8.0_402\"' >&2\n");
  chmod((r.dir_of() / "bin/java").c_str(), 0755);
  // The marker is what makes the runtime count as complete. Without it the installer would go to
  // the index, which this test does not serve.
  write_text(r.dir_of() / java::kRuntimeCompleteMarker, "");
  auto choice = r.ensure();
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->major, 8u);
  EXPECT_TRUE(r.srv.requests().empty());
}

TEST(JavaRuntime, ARuntimeWithoutItsMarkerIsFetchedAgain) {
  Runtime r;
  const std::string java = "#!/bin/sh\necho 'openjdk version \"17.0.2\"' >&2\n";
  r.serve("{\"bin\":{\"type\":\"directory\"},\"bin/java\":" + r.file_entry("java", java, true) +
          ",\"lib/modules\":" + r.file_entry("modules", "m") + "}");
  // A download cut short: bin/java is there, the rest and the marker are not.
  write_text(r.dir_of() / "bin/java", java);
  chmod((r.dir_of() / "bin/java").c_str(), 0755);
  auto choice = r.ensure();
  ASSERT_TRUE(choice) << choice.error().text();
  // One request for the index shows that the bin/java already there was not enough to skip the
  // download.
  EXPECT_EQ(r.srv.count(kIndex), 1u);
  EXPECT_EQ(read_text(r.dir_of() / "lib/modules"), "m");
  EXPECT_TRUE(fs::exists(r.dir_of() / java::kRuntimeCompleteMarker));
  // Complete now: kept as it is.
  r.srv.clear_log();
  ASSERT_TRUE(r.ensure());
  EXPECT_TRUE(r.srv.requests().empty());
}

TEST(JavaRuntime, SystemRuntimeWinsWhenItFits) {
  Runtime r;
  versions::VersionMeta v;
  // 8 is a minimum: the Java 17 on the search path satisfies it, so the component is not
  // downloaded.
  v.java_version = versions::JavaVersionRef{"comp", 8};
  java::set_candidate_source([] { return std::vector<fs::path>{"java"}; });
  auto choice = java::ensure_java(r.client, r.paths, v, r.srv.url("/runtime"), r.on_progress);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, "java");
  EXPECT_TRUE(r.srv.requests().empty());
  // Without javaVersion the launcher asks for 21, which the search path's Java 17 is not.
  v.java_version.reset();
  EXPECT_EQ(java::required_runtime(v).component, "java-runtime-delta");
  EXPECT_EQ(java::required_runtime(v).major_version, 21u);
  // The source is shared by the whole process, so it is set back for the tests that follow.
  java::set_candidate_source({});
}

}  // namespace
