// The crash repairs through the real dispatcher, against a loopback Modrinth: the requests on the
// wire with their User-Agent, and what lands in the instance's folder and store.
#include <gtest/gtest.h>

#include "core/sha1.hpp"
#include "mods/meta.hpp"
#include "support/fixture_server.hpp"
#include "support/state_fixture.hpp"

namespace fs = std::filesystem;
using J = nlohmann::json;
using testing_support::call;
using testing_support::FixtureReply;
using testing_support::FixtureServer;
using testing_support::read_text;
using testing_support::RecordedRequest;
using testing_support::StateTest;
using testing_support::write_text;

namespace {

const char* kUa = "example.zarvi.launcher/0.6 (zarvi.example)";

// Runs commands against a state whose Modrinth address points at the local server. Most tests
// follow one path: set up the replies, send a repair command, then compare the request log, the
// mods folder and the metadata file.
class CrashRepairs : public StateTest {
 protected:
  void SetUp() override {
    // The server's address has to be in the endpoints before the state starts. The instance
    // created next has no loader set, and its id is taken from the answer because the later
    // commands need it.
    Endpoints e;
    e.modrinth_api = srv_.url("/modrinth");
    ASSERT_TRUE(start(e));
    auto created = cmd("create_instance", {{"name", "Pack"}, {"versionId", "1.20.1"}});
    ASSERT_TRUE(created.ok) << created.json;
    id_ = created.value()["id"];
  }
  fs::path mods() const { return mods::mods_dir(paths(), testing_support::plain(id_)); }
  testing_support::Reply cmd(const char* name, const J& args) {
    return call(state(), name, args.dump());
  }
  void loader(const char* name) {
    ASSERT_TRUE(cmd("set_instance_loader", {{"id", id_}, {"loader", name}}).ok);
  }
  // The version list of project `slug` answers this body (status 200).
  void versions(const std::string& slug, const std::string& body, int status = 200) {
    // Registered by path alone; the query is checked through the request log. Tests call this
    // again with the same slug when they want another answer.
    srv_.add_handler("/modrinth/v2/project/" + slug + "/version",
                     [body, status](const RecordedRequest&) {
                       return FixtureReply(status, body, "application/json");
                     });
  }
  // One version of project P whose primary file is served at /cdn/<file>.
  std::string version_json(const std::string& file, const std::string& bytes,
                           const std::string& number = "1.0.0") {
    // Building the JSON also puts the file on the server, since its address and SHA-1 are needed.
    // The first file listed is a decoy: not primary, with a hash that cannot match, so a repair
    // that took the first entry would fail.
    auto f = srv_.add_file("/cdn/" + file, bytes);
    return J({{"id", "ver-" + number},
              {"project_id", "P"},
              {"version_number", number},
              {"files",
               {{{"hashes", {{"sha1", "0000"}}},
                 {"url", srv_.url("/cdn/other.zip")},
                 {"filename", "other.zip"},
                 {"primary", false}},
                {{"hashes", {{"sha1", f.sha1}, {"sha512", "x"}}},
                 {"url", f.url},
                 {"filename", file},
                 {"primary", true}}}}})
        .dump();
  }
  void project(const std::string& body, int status = 200) {
    srv_.add_handler("/modrinth/v2/project/P", [body, status](const RecordedRequest&) {
      return FixtureReply(status, body, "application/json");
    });
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // A missing mods folder counts as empty, as iterating over it would throw. The result is
    // sorted because a directory is listed in no particular order.
    if (!fs::exists(mods())) return out;
    for (const auto& e : fs::directory_iterator(mods())) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  J meta() { return J::parse(read_text(mods::meta_path(paths(), testing_support::plain(id_)))); }
  // Method and target of each request in the order received, so tests can check the sequence as
  // well as the addresses.
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : srv_.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  FixtureServer srv_;
  std::string id_;
};

TEST_F(CrashRepairs, MissingModLandsWithItsMetadata) {
  loader("quilt");
  versions("fabric-api", "[" + version_json("fabric-api-0.92.jar", "api bytes", "0.92.0") + "]");
  project(R"({"title":"Fabric API","icon_url":"https://cdn.example/icon.png","slug":"x"})");
  auto r = cmd("fix_missing_mod", {{"instanceId", id_}, {"modId", "fabric-api"}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "true");
  // The order matters: the version list by mod id, then the project by the id "P" found in that
  // version, then the file. The quotes in the query are encoded as %22 while the brackets stay as
  // they are.
  EXPECT_EQ(targets(), (std::vector<std::string>{
                           "GET /modrinth/v2/project/fabric-api/version?loaders=[%22quilt%22]"
                           "&game_versions=[%221.20.1%22]",
                           "GET /modrinth/v2/project/P", "GET /cdn/fabric-api-0.92.jar"}));
  auto reqs = srv_.requests();
  // The two API requests must name the launcher; the file download is not checked for it.
  EXPECT_EQ(reqs[0].header("User-Agent"), kUa);
  EXPECT_EQ(reqs[1].header("User-Agent"), kUa);
  EXPECT_EQ(names(), (std::vector<std::string>{"fabric-api-0.92.jar"}));
  EXPECT_EQ(read_text(mods() / "fabric-api-0.92.jar"), "api bytes");
  // Compares the whole metadata file, so the unused "slug" of the project reply must not be
  // stored.
  EXPECT_EQ(meta(), J::parse(R"({"mods":{"fabric-api-0.92.jar":{"project_id":"P",
    "version_id":"ver-0.92.0","version_number":"0.92.0","project_title":"Fabric API",
    "icon_url":"https://cdn.example/icon.png"}}})"));
}

// No loader is set here, so the instance is still vanilla, yet the query asks for fabric builds.
// The project's title and icon are extras: a 404 for them does not stop the install.
TEST_F(CrashRepairs, VanillaIsLookedUpAsFabricAndAFailedProjectRequestLeavesNoTitle) {
  versions("sodium", "[" + version_json("sodium.jar", "s") + "]");
  project("gone", 404);
  auto r = cmd("fix_missing_mod", {{"instanceId", id_}, {"modId", "sodium"}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(targets()[0],
            "GET /modrinth/v2/project/sodium/version?loaders=[%22fabric%22]"
            "&game_versions=[%221.20.1%22]");
  auto entry = meta()["mods"]["sodium.jar"];
  // Indexing a missing key of this JSON value also yields null, so the check holds whether the key
  // is null or absent.
  EXPECT_TRUE(entry["project_title"].is_null());
  EXPECT_TRUE(entry["icon_url"].is_null());
}

TEST_F(CrashRepairs, AfterTheOutdatedRepairOnlyTheNewFileIsEnabled) {
  loader("fabric");
  // The old build, installed with its origin.
  auto old = srv_.add_file("/cdn/sodium-0.4.jar", "old");
  // Installed through the command so that the metadata ties the file to project P, the same
  // project the version list names. unrelated.jar below is written by hand, has no such record and
  // must stay enabled.
  ASSERT_TRUE(cmd("install_mod", {{"args",
                                   {{"instance_id", id_},
                                    {"url", old.url},
                                    {"filename", "sodium-0.4.jar"},
                                    {"project_id", "P"},
                                    {"version_id", "old"},
                                    {"version_number", "0.4"}}}})
                  .ok);
  write_text(mods() / "unrelated.jar", "u");
  versions("sodium", "[" + version_json("sodium-0.5.jar", "new", "0.5") + "]");
  project(R"({"title":"Sodium"})");
  auto r = cmd("fix_outdated_mod", {{"instanceId", id_}, {"modId", "sodium"}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "true");
  // The old build is kept under a new name ending in .disabled, not deleted.
  EXPECT_EQ(names(), (std::vector<std::string>{
                         "sodium-0.4.jar.disabled",
                         "sodium-0.5.jar",
                         "unrelated.jar",
                     }));
  auto listed = cmd("list_instance_mods", {{"instanceId", id_}}).value();
  std::vector<std::string> enabled;
  for (const auto& m : listed)
    if (m["enabled"]) enabled.push_back(m["filename"]);
  std::sort(enabled.begin(), enabled.end());
  EXPECT_EQ(enabled, (std::vector<std::string>{"sodium-0.5.jar", "unrelated.jar"}));

  // The same file name again: downloaded anew and replaced.
  srv_.add_file("/cdn/sodium-0.5.jar", "newer");
  // The file name stays sodium-0.5.jar while the content and version number change. An existing
  // file of that name must not count as already installed, and its metadata entry has to move to
  // 0.5.1.
  versions("sodium", "[" + version_json("sodium-0.5.jar", "newer", "0.5.1") + "]");
  r = cmd("fix_outdated_mod", {{"instanceId", id_}, {"modId", "sodium"}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(read_text(mods() / "sodium-0.5.jar"), "newer");
  EXPECT_EQ(meta()["mods"]["sodium-0.5.jar"]["version_number"], "0.5.1");
}

TEST_F(CrashRepairs, AnswersThatInstallNothing) {
  // The first version has no primary file, the second could be installed. The expected "no files"
  // shows that only the first version is considered.
  const std::string no_primary =
      R"([{"id":"v","project_id":"P","version_number":"1","files":[{"hashes":{"sha1":"a"},
        "url":"http://127.0.0.1:1/x.jar","filename":"x.jar","primary":false}]},)" +
      version_json("later.jar", "l") + "]";
  // With ok set, answer is the JSON result. Without it, answer is the error text, and an empty one
  // stands for the hash mismatch, whose message contains a path known only at run time.
  struct Case {
    const char* what;
    std::string body;
    int status;
    std::string answer;  // the JSON answer, or the rejection text
    bool ok;
    size_t cut = 0;  // the version list breaks off after this many bytes (0: whole)
  };
  // Two groups: replies that are missing, broken or of the wrong shape give a plain false, meaning
  // nothing was found. A well-formed reply that cannot be installed is an error.
  const std::vector<Case> cases = {
      {"empty array", "[]", 200, "false", true},
      {"404", "[" + version_json("a.jar", "a") + "]", 404, "false", true},
      {"not JSON", "<html>", 200, "false", true},
      {"an object", R"({"id":"v"})", 200, "false", true},
      {"an empty body", "", 200, "false", true},
      {"a body that breaks off", "[" + version_json("a.jar", "a") + "]", 200, "false", true, 30},
      {"a file lacking primary",
       R"([{"id":"v","project_id":"P","version_number":"1","files":[{"hashes":{"sha1":"a"},
        "url":"u","filename":"x.jar"}]}])",
       200, "false", true},
      {"no primary file in the first version", no_primary, 200, "no files", false},
      {"a wrong SHA-1",
       R"([{"id":"v","project_id":"P","version_number":"1","files":[{"hashes":{"sha1":")" +
           std::string(40, 'a') + R"("},"url":")" + srv_.url("/cdn/real.jar") +
           R"(","filename":"real.jar","primary":true}]}])",
       200, "", false},
      {"a file name with a slash",
       R"([{"id":"v","project_id":"P","version_number":"1","files":[{"hashes":{"sha1":"a"},
        "url":"http://127.0.0.1:1/x.jar","filename":"../../evil.jar","primary":true}]}])",
       200, "invalid filename", false},
      {"a file name with a backslash",
       R"([{"id":"v","project_id":"P","version_number":"1","files":[{"hashes":{"sha1":"a"},
        "url":"http://127.0.0.1:1/x.jar","filename":"..\\evil.jar","primary":true}]}])",
       200, "invalid filename", false},
  };
  // This file really is served, so the wrong SHA-1 case gets as far as the download and fails on
  // the comparison of the hashes.
  srv_.add_file("/cdn/real.jar", "real bytes");
  project(R"({"title":"T"})");
  for (const auto& c : cases) {
    versions("m", c.body, c.status);
    // Faults stay set on a path until cleared, so rows without a cut remove the one left by an
    // earlier row.
    if (c.cut)
      srv_.cut_body("/modrinth/v2/project/m/version", c.cut);
    else
      srv_.clear_faults("/modrinth/v2/project/m/version");
    for (const char* command : {"fix_missing_mod", "fix_outdated_mod"}) {
      const std::string what = std::string(command) + ", " + c.what;
      // Cleared before each command so that the targets checked below belong to this call alone.
      srv_.clear_log();
      auto r = cmd(command, {{"instanceId", id_}, {"modId", "m"}});
      EXPECT_EQ(r.ok, c.ok) << what << ": " << r.json;
      if (c.ok)
        EXPECT_EQ(r.json, c.answer) << what;
      else if (!c.answer.empty())
        EXPECT_EQ(r.error(), c.answer) << what;
      else
        EXPECT_EQ(r.error(), "hash mismatch for " + (mods() / "real.jar").string()) << what;
      // Holds for the hash mismatch too: a download that fails its check leaves no file behind,
      // not even a partial one under another name.
      EXPECT_EQ(names(), std::vector<std::string>{}) << what;
      // Where "../../evil.jar" would land if it were resolved from a folder two levels below
      // instances.
      EXPECT_FALSE(fs::exists(root() / "instances" / "evil.jar")) << what;
      EXPECT_FALSE(fs::exists(mods::meta_path(paths(), testing_support::plain(id_)))) << what;
      for (const auto& t : targets()) EXPECT_EQ(t.find("/cdn/later.jar"), std::string::npos);
      if (std::string(c.what) == "no primary file in the first version") {
        // The project was asked for before the files were looked at; nothing was fetched.
        EXPECT_EQ(targets().size(), 2u);
        EXPECT_EQ(targets()[1], "GET /modrinth/v2/project/P");
      }
    }
  }
}

TEST_F(CrashRepairs, AModIdIsOnlyEverAPathOfTheRequest) {
  versions("../../x y", "[]");
  // The explicit length of 3 keeps the zero byte inside the id; built from the literal alone, the
  // string would end after "a".
  for (const std::string& mod : std::vector<std::string>{"../../x y", std::string("a\0b", 3)}) {
    srv_.clear_log();
    auto r = cmd("fix_missing_mod", {{"instanceId", id_}, {"modId", mod}});
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "false");
  }
  // Both lookups went to the service with every unsafe byte encoded.
  auto reqs = srv_.requests();
  // The log is cleared before each id, so the last request belongs to the second one. Its zero
  // byte has to arrive as %00, and the id must stay a single path segment. A result of 0 from
  // rfind with start 0 means "begins with".
  EXPECT_EQ(reqs.back().target.rfind("/modrinth/v2/project/a%00b/version?", 0), 0u);
  EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(CrashRepairs, ConnectionFailureIsAnHttpError) {
  Endpoints e;
  int port;
  {
    // The inner server only serves to find a free port. Once the block ends nothing listens there,
    // so the connection fails.
    FixtureServer gone;
    port = gone.port();
  }
  e.modrinth_api = "http://127.0.0.1:" + std::to_string(port);
  // A second state with the unreachable address. It knows the instance id because creating the
  // instance had already saved it.
  auto s = init(e);
  ASSERT_TRUE(s.ok());
  auto r = call(*s, "fix_missing_mod", J({{"instanceId", id_}, {"modId", "m"}}).dump());
  ASSERT_FALSE(r.ok);
  // Only the beginning is compared, since the port differs from run to run.
  EXPECT_EQ(r.error().rfind("http: error sending request for url (http://127.0.0.1:", 0), 0u)
      << r.error();
}

TEST_F(CrashRepairs, CrashingModIsSwitchedOff) {
  write_text(mods() / "bad.jar", "b");
  write_text(mods() / "good.jar", "g");
  auto r = cmd("fix_crashing_mod", {{"instanceId", id_}, {"filename", "bad.jar"}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.json, "null");
  EXPECT_EQ(names(), (std::vector<std::string>{"bad.jar.disabled", "good.jar"}));
  // Already off, absent, or an instance that does not exist: nothing changes.
  for (const auto& [inst, file] : std::vector<std::pair<std::string, std::string>>{
           {id_, "bad.jar"}, {id_, "absent.jar"}, {"no-such-instance", "good.jar"}}) {
    // The first pair asks for bad.jar again, which now exists only as bad.jar.disabled. The last
    // names a file that does exist, but in another instance, and good.jar there must stay enabled.
    r = cmd("fix_crashing_mod", {{"instanceId", inst}, {"filename", file}});
    EXPECT_TRUE(r.ok) << file << ": " << r.json;
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"bad.jar.disabled", "good.jar"}));
  // The file is put exactly where "../outside.jar" points, so a refusal cannot be explained by the
  // target being absent.
  write_text(mods().parent_path() / "outside.jar", "o");
  // The last name is 10 bytes long: "good.jar", a zero byte and "x". Cut at the zero byte it would
  // name an existing mod, so it has to be refused as a whole.
  for (const std::string& bad : std::vector<std::string>{
           "", "..", "../outside.jar", "a/b.jar", "a\\b.jar", std::string("good.jar\0x", 10)}) {
    r = cmd("fix_crashing_mod", {{"instanceId", id_}, {"filename", bad}});
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_EQ(r.error(), "invalid filename") << bad;
  }
  EXPECT_TRUE(fs::exists(mods().parent_path() / "outside.jar"));
  EXPECT_EQ(names(), (std::vector<std::string>{"bad.jar.disabled", "good.jar"}));
  // The file name is valid here, so the error comes from the instance id. Unlike the unknown id
  // above, which is quietly accepted, ".." is reported as not found.
  r = cmd("fix_crashing_mod", {{"instanceId", ".."}, {"filename", "x.jar"}});
  EXPECT_EQ(r.error(), "instance not found: ..");
}

TEST_F(CrashRepairs, OomRaisesTheLimitAndKeepsItAtOrAboveTheMinimum) {
  struct Case {
    uint64_t asked;
    uint32_t stored;
  };
  // The rows run in turn on the same instance. 512 after 6144 stores 1024, so the value asked for
  // replaces the old one even when lower, and only the floor of 1024 holds it up. The last row is
  // the largest 32-bit value and must pass unchanged.
  const Case cases[] = {
      {6144, 6144}, {512, 1024}, {0, 1024}, {1024, 1024}, {4294967295u, 4294967295u}};
  for (const auto& c : cases) {
    auto r = cmd("fix_oom", {{"instanceId", id_}, {"newMaxRamMb", c.asked}});
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
    // Checks the saved file first and the running state's listing further down, so both must carry
    // the new limit. min_ram_mb stays at 1024 throughout.
    auto stored = J::parse(read_text(root() / "instances.json"));
    EXPECT_EQ(stored["instances"][0]["max_ram_mb"], c.stored) << c.asked;
    EXPECT_EQ(stored["instances"][0]["min_ram_mb"], 1024) << c.asked;
    auto listed = cmd("list_instances", J::object()).value();
    EXPECT_EQ(listed[0]["max_ram_mb"], c.stored);
  }
  // The amount is unsigned, so a negative number is refused and not wrapped round to a huge limit.
  auto r = cmd("fix_oom", {{"instanceId", id_}, {"newMaxRamMb", -1}});
  EXPECT_FALSE(r.ok);
}

TEST_F(CrashRepairs, UnknownInstance) {
  std::string before = read_text(root() / "instances.json");
  for (const char* name : {"fix_missing_mod", "fix_outdated_mod"}) {
    auto r = cmd(name, {{"instanceId", "nope"}, {"modId", "sodium"}});
    EXPECT_EQ(r.error(), "instance not found: nope") << name;
  }
  auto r = cmd("fix_oom", {{"instanceId", "nope"}, {"newMaxRamMb", 8192}});
  EXPECT_EQ(r.error(), "instance not found: nope");
  EXPECT_EQ(read_text(root() / "instances.json"), before);
  // The instance is looked up before the service is asked, so an unknown id causes no network
  // traffic.
  EXPECT_TRUE(srv_.requests().empty());
}

TEST_F(CrashRepairs, AnalyzeCrashCommand) {
  // One line naming the mod that is needed (bar), the version wanted (2.1+) and the mod that wants
  // it (foo). These become the three fields of the single issue expected below.
  write_text(root() / "instances" / id_ / "logs" / "latest.log",
             "Mod 'Foo' (foo) 1.0 requires version 2.1+ of mod Bar (bar), which is missing!\n");
  auto r = cmd("analyze_crash", {{"instanceId", id_}});
  ASSERT_TRUE(r.ok) << r.json;
  auto log = (root() / "instances" / id_ / "logs" / "latest.log").string();
  // The excerpt is the log text plus one more newline, so it ends in two here. With no crash
  // report present, crash_path is null and not left out.
  EXPECT_EQ(r.value(), J({{"log_path", log},
                          {"crash_path", nullptr},
                          {"raw_excerpt", read_text(log) + "\n"},
                          {"issues",
                           {{{"kind", "missing_mod"},
                             {"mod_id", "bar"},
                             {"required_version", "2.1+"},
                             {"wanted_by", "foo"}}}}}));
  // An id that climbs out of the instances folder is no error for this command: it gives the empty
  // report, with no paths and no text read. A missing id is still refused when the arguments are
  // read.
  r = cmd("analyze_crash", {{"instanceId", "../.."}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.json, R"({"log_path":null,"crash_path":null,"raw_excerpt":"","issues":[]})");
  EXPECT_EQ(cmd("analyze_crash", J::object()).error(),
            "invalid args `instanceId` for command `analyze_crash`: command analyze_crash missing "
            "required key instanceId");
}

}  // namespace
