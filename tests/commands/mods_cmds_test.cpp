// The mod, modpack and resource commands through the real dispatcher, downloading from a
// loopback server: the origin a command records, the names, ids and sub-folders it refuses, the
// switch and removal, and the files the three fetching commands fetch (a mod, a resource, a
// modpack's file) against hostile bodies: endless ones with and without a length stop at the cap
// and leave no part file; no more than an announced length reaches the disk; a body shorter than
// announced fails.
#include <gtest/gtest.h>

#include "mods/mods_world.hpp"
#include "support/mrpack_builder.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing_support::build_mrpack;
using testing_support::call;
using testing_support::FixtureServer;
using testing_support::mrpack_file;
using testing_support::mrpack_index;
using testing_support::read_text;
using testing_support::Reply;
using testing_support::write_text;

namespace {

using namespace mods_test;

// Runs each way of serving a bad body against each command that fetches a file. A kind knows how
// to start its command and where the result belongs; a fault knows how to serve the body and which
// error to expect.
class FetchedFiles : public StateTest {
 protected:
  // Files under the data root whose name ends in ".part".
  std::vector<std::string> part_files() const { return testing_support::part_files(root()); }

  // What a command fetches, and where the file goes.
  struct Kind {
    std::string name;
    bool digest;  // the kind checks a SHA-1, so a cut body is a mismatch
    // Receives the served file, whose URL and SHA-1 the command arguments are built from.
    std::function<Reply(FetchedFiles&, const FixtureServer::File&)> run;
    std::function<fs::path(FetchedFiles&)> target;
  };
  // Static, so the callbacks hold no fixture and get it as a parameter each time.
  static std::vector<Kind> kinds() {
    return {
        {"mod", false,
         [](FetchedFiles& t, const FixtureServer::File& f) {
           // install_mod takes its values inside an "args" object, while install_resource below
           // takes them at the top level.
           Json args = {{"instance_id", "i1"}, {"url", f.url}, {"filename", "big.jar"}};
           return call(t.state(), "install_mod", Json{{"args", args}}.dump());
         },
         [](FetchedFiles& t) {
           return mods::mods_dir(t.paths(), testing_support::plain("i1")) / "big.jar";
         }},
        {"resource", false,
         [](FetchedFiles& t, const FixtureServer::File& f) {
           Json args = {{"instanceId", "i1"},
                        {"subdir", "resourcepacks"},
                        {"url", f.url},
                        {"filename", "big.zip"}};
           return call(t.state(), "install_resource", args.dump());
         },
         [](FetchedFiles& t) {
           return t.root() / "instances" / "i1" / "resourcepacks" / "big.zip";
         }},
        {"modpack file", true,
         [](FetchedFiles& t, const FixtureServer::File& f) {
           // The pack lists one file, the faulty one. Its SHA-1 comes from the body handed to
           // add_file, not from what the client ends up receiving.
           Json files = Json::array({mrpack_file("mods/big.jar", f.url, f.sha1)});
           // The counter gives each run a pack path of its own. The pack is served normally, so
           // the fault lies only in the file it names.
           const std::string path = "/packs/" + std::to_string(++t.packs_) + ".mrpack";
           t.srv_.add_file(path, build_mrpack(mrpack_index("P", {{"minecraft", "1.20.1"}}, files)));
           Json args = {{"mrpack_url", t.srv_.url(path)},
                        {"project_id", "p"},
                        {"version_id", "v"},
                        {"version_number", "1"}};
           return call(t.state(), "install_modpack", Json{{"args", args}}.dump());
         },
         [](FetchedFiles& t) {
           // The instance gets its id during the install, so the path can only be worked out after
           // run: the last instance in the list is the one just made.
           auto list = call(t.state(), "list_instances").value();
           return t.root() / "instances" / list.back()["id"].get<std::string>() / "mods" /
                  "big.jar";
         }},
    };
  }

  FixtureServer srv_;
  int packs_ = 0;
};

// The complete message, so an endless body must fail on the cap itself and not on a timeout or a
// closed connection.
std::string too_large(const std::string& url, uint64_t cap) {
  return "http: error reading response body for url (" + url + "): response body larger than " +
         std::to_string(cap) + " bytes";
}

TEST_F(FetchedFiles, EndlessAndLyingBodiesForEveryKindOfFile) {
  // 65536 bytes, low enough to reach quickly with a body that never ends.
  const uint64_t small = 64 << 10;
  struct Fault {
    std::string name;
    bool small_cap;  // the client's cap lowered to `small`; else the house cap of 1 GiB
    std::function<FixtureServer::File(FixtureServer&, const std::string& path)> serve;
    // The error for a kind, or empty: the target holds the first 100 bytes.
    std::function<std::string(const FixtureServer::File&, const Kind&, const fs::path& target)>
        error;
  } faults[] = {
      {"endless, no length", true,
       [](FixtureServer& s, const std::string& path) {
         // The path is registered first and then switched to endless. The returned record keeps
         // the URL and the SHA-1 of the 10000 bytes.
         auto f = s.add_file(path, std::string(10000, 'e'));
         s.endless_body(path, /*with_length=*/false);
         return f;
       },
       [&](const FixtureServer::File& f, const Kind&, const fs::path&) {
         return too_large(f.url, small);
       }},
      {"endless, 1 TiB announced", false,
       [](FixtureServer& s, const std::string& path) {
         auto f = s.add_file(path, std::string(10000, 'e'));
         s.endless_body(path, /*with_length=*/true);
         return f;
       },
       [](const FixtureServer::File& f, const Kind&, const fs::path&) {
         // 1 TiB is 1024 times the cap, so the announced length alone is already too large. The
         // message names the cap of 1073741824 bytes and not the announced length.
         return too_large(f.url, 1ull << 30);
       }},
      {"longer than announced", false,
       [](FixtureServer& s, const std::string& path) {
         // 5000 bytes are sent but 100 announced, and the body ends where the header says. The two
         // kinds without a digest succeed with 100 bytes; the modpack file fails because its SHA-1
         // covers all 5000.
         auto f = s.add_file(path, std::string(5000, 'L'));
         s.announce_length(path, 100);
         return f;
       },
       [](const FixtureServer::File&, const Kind& k, const fs::path& target) {
         return k.digest ? "hash mismatch for " + target.string() : std::string();
       }},
      {"shorter than announced", false,
       [](FixtureServer& s, const std::string& path) {
         auto f = s.add_file(path, std::string(100, 'S'));
         s.announce_length(path, 5000);
         return f;
       },
       [](const FixtureServer::File& f, const Kind&, const fs::path&) {
         // Ends in a space because the cause that follows is left open; the check below then
         // compares only the beginning.
         return "http: error reading response body for url (" + f.url + "): ";
       }},
  };
  // Kept so that it can be put back after a fault that ran with the lowered cap.
  const auto house = state().client;
  http::ClientOptions lowered;
  lowered.max_file_bytes = small;
  const auto low = std::make_shared<http::Client>(lowered);
  int n = 0;
  for (const auto& fault : faults) {
    for (const auto& kind : kinds()) {
      SCOPED_TRACE(fault.name + ", " + kind.name);
      state().client = fault.small_cap ? low : house;
      // A fresh path for each run keeps the fault set on one from affecting the next.
      auto file = fault.serve(srv_, "/files/" + std::to_string(++n) + ".bin");
      Reply r = kind.run(*this, file);
      // Must come after run, since the modpack's target depends on the instance that run created.
      const fs::path target = kind.target(*this);
      const std::string want = fault.error(file, kind, target);
      if (want.empty()) {
        ASSERT_TRUE(r.ok) << r.json;
        EXPECT_EQ(read_text(target), std::string(100, 'L'));
        // The mod and the resource use the same target in each round. If the file stayed, the next
        // fault would find it and its check for a missing target would fail.
        fs::remove(target);
      } else {
        ASSERT_FALSE(r.ok);
        EXPECT_TRUE(r.error().starts_with(want)) << r.error();
        // An expected text without a trailing space is complete and must match to the end, so
        // extra words after it count as a failure.
        if (want.back() != ' ') {
          EXPECT_EQ(r.error(), want);
        }
        EXPECT_FALSE(fs::exists(target));
      }
      // Holds after success as well as failure: a finished download must not leave its temporary
      // file either.
      EXPECT_EQ(part_files(), std::vector<std::string>{});
    }
  }
}

TEST_F(ModCommands, WithoutAllThreeIdsNoOriginIsRecorded) {
  // An empty body is a valid file here, installed with size 0 and not treated as a failed
  // download.
  auto f = srv_.add_file("/cdn/a.jar", "");
  auto r = install({{"url", f.url},
                    {"filename", "a.jar"},
                    {"project_id", "p"},
                    {"version_id", "v"},
                    {"project_title", "T"}});
  ASSERT_TRUE(r.ok) << r.json;
  EXPECT_EQ(r.value()["size"], 0);
  // The title was sent but is dropped along with the incomplete origin, so no half-filled record
  // appears in the answer.
  EXPECT_TRUE(r.value()["project_title"].is_null());
  // The metadata file is not even created when there is nothing to record.
  EXPECT_FALSE(fs::exists(mods::meta_path(paths(), testing_support::plain("i1"))));
}

TEST_F(ModCommands, BadNamesIdsAndSubdirsCreateNothing) {
  auto f = srv_.add_file("/cdn/p.zip", "pack");
  // Where one request has two bad values, the expected error fixes the order of the checks: with
  // subdir ".." and filename "a/b" the answer is "invalid filename", so the name is judged before
  // the sub-folder.
  struct Case {
    const char* command;
    nlohmann::json args;
    std::string error;
  } cases[] = {
      {"install_mod",
       {{"args", {{"instance_id", "i1"}, {"url", f.url}, {"filename", "a/b"}}}},
       "invalid filename"},
      {"install_mod",
       {{"args", {{"instance_id", "../x"}, {"url", f.url}, {"filename", "a.jar"}}}},
       "instance not found: ../x"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", ".."}, {"url", f.url}, {"filename", "a/b"}},
       "invalid filename"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", "a/b"}, {"url", f.url}, {"filename", "p.zip"}},
       "invalid subdir"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", ""}, {"url", f.url}, {"filename", "p.zip"}},
       "invalid subdir"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", "."}, {"url", f.url}, {"filename", "p.zip"}},
       "invalid subdir"},
      {"install_resource",
       {{"instanceId", "i1"}, {"subdir", "a\\b"}, {"url", f.url}, {"filename", "p.zip"}},
       "invalid subdir"},
      {"install_resource",
       {{"instanceId", ".."}, {"subdir", "resourcepacks"}, {"url", f.url}, {"filename", "p.zip"}},
       "instance not found: .."},
      {"list_instance_mods", {{"instanceId", "a/b"}}, "instance not found: a/b"},
      {"set_mod_enabled",
       {{"instanceId", "i1"}, {"filename", "a\\b"}, {"enabled", true}},
       "invalid filename"},
      {"remove_instance_mod",
       {{"instanceId", ".."}, {"filename", "a.jar"}},
       "instance not found: .."},
  };
  for (const auto& c : cases) {
    auto r = cmd(c.command, c.args);
    ASSERT_FALSE(r.ok) << c.args;
    EXPECT_EQ(r.error(), c.error) << c.args;
  }
  // Even valid parts of a refused request leave nothing behind: "i1" is a good id, yet no
  // directory for it appears.
  EXPECT_TRUE(names(root() / "instances").empty());
  // No request reached the server, so the arguments are checked before the download starts.
  EXPECT_EQ(srv_.count("/cdn/p.zip"), 0u);
}

TEST_F(ModCommands, SwitchAndRemoveThroughTheCommands) {
  // The file is placed by hand and not installed, so it has no recorded origin. Switching, listing
  // and removing must work without one.
  write_text(mods() / "a.jar", "a");
  ASSERT_TRUE(
      cmd("set_mod_enabled", {{"instanceId", "i1"}, {"filename", "a.jar"}, {"enabled", false}}).ok);
  auto l = cmd("list_instance_mods", {{"instanceId", "i1"}}).value();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["enabled"], false);
  // The listing keeps the plain name of a disabled mod, so the same name can be passed to the
  // remove command below.
  EXPECT_EQ(l[0]["filename"], "a.jar");
  auto rm = cmd("remove_instance_mod", {{"instanceId", "i1"}, {"filename", "a.jar"}});
  ASSERT_TRUE(rm.ok) << rm.json;
  EXPECT_TRUE(rm.value().is_null());
  EXPECT_TRUE(cmd("list_instance_mods", {{"instanceId", "i1"}}).value().empty());
  // Removal writes the metadata file even though this mod had no entry in it, leaving an empty
  // "mods" object.
  EXPECT_EQ(read_text(mods::meta_path(paths(), testing_support::plain("i1"))),
            "{\n  \"mods\": {}\n}");
}

}  // namespace
