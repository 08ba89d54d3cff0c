// The files the commands fetch (a mod, a resource, a modpack's file). Against hostile bodies:
// endless ones with and without a length stop at the cap and leave no part file; no more than an
// announced length reaches the disk; a body shorter than announced fails. And a part file never
// takes the place of a file already there.
#include <gtest/gtest.h>

#include "mods/meta.hpp"
#include "support/fixture_server.hpp"
#include "support/mrpack_builder.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing_support::build_mrpack;
using testing_support::call;
using testing_support::FixtureServer;
using testing_support::mrpack_file;
using testing_support::mrpack_index;
using testing_support::read_text;
using testing_support::Reply;
using testing_support::TempDir;

namespace {

class FetchedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = AppState::init_at(Paths(root()));
    ASSERT_TRUE(s.ok()) << s.error().text();
    state_ = std::make_unique<AppState>(std::move(s).value());
  }
  fs::path root() const { return tmp_.path() / "ZarviLauncher"; }
  // Files under the data root whose name ends in ".part".
  std::vector<std::string> part_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root()))
      if (e.path().extension() == ".part") out.push_back(e.path().string());
    return out;
  }

  // What a command fetches, and where the file goes.
  struct Kind {
    std::string name;
    bool digest;  // the kind checks a SHA-1, so a cut body is a mismatch
    std::function<Reply(FetchedFiles&, const FixtureServer::File&)> run;
    std::function<fs::path(FetchedFiles&)> target;
  };
  static std::vector<Kind> kinds() {
    return {
        {"mod", false,
         [](FetchedFiles& t, const FixtureServer::File& f) {
           Json args = {{"instance_id", "i1"}, {"url", f.url}, {"filename", "big.jar"}};
           return call(*t.state_, "install_mod", Json{{"args", args}}.dump());
         },
         [](FetchedFiles& t) {
           return mods::mods_dir(Paths(t.root()), testing_support::plain("i1")) / "big.jar";
         }},
        {"resource", false,
         [](FetchedFiles& t, const FixtureServer::File& f) {
           Json args = {{"instanceId", "i1"},
                        {"subdir", "resourcepacks"},
                        {"url", f.url},
                        {"filename", "big.zip"}};
           return call(*t.state_, "install_resource", args.dump());
         },
         [](FetchedFiles& t) {
           return t.root() / "instances" / "i1" / "resourcepacks" / "big.zip";
         }},
        {"modpack file", true,
         [](FetchedFiles& t, const FixtureServer::File& f) {
           Json files = Json::array({mrpack_file("mods/big.jar", f.url, f.sha1)});
           const std::string path = "/packs/" + std::to_string(++t.packs_) + ".mrpack";
           t.srv_.add_file(path, build_mrpack(mrpack_index("P", {{"minecraft", "1.20.1"}}, files)));
           Json args = {{"mrpack_url", t.srv_.url(path)},
                        {"project_id", "p"},
                        {"version_id", "v"},
                        {"version_number", "1"}};
           return call(*t.state_, "install_modpack", Json{{"args", args}}.dump());
         },
         [](FetchedFiles& t) {
           auto list = call(*t.state_, "list_instances").value();
           return t.root() / "instances" / list.back()["id"].get<std::string>() / "mods" /
                  "big.jar";
         }},
    };
  }

  TempDir tmp_;
  FixtureServer srv_;
  std::unique_ptr<AppState> state_;
  int packs_ = 0;
};

std::string too_large(const std::string& url, uint64_t cap) {
  return "http: error reading response body for url (" + url + "): response body larger than " +
         std::to_string(cap) + " bytes";
}

TEST_F(FetchedFiles, EndlessAndLyingBodiesForEveryKindOfFile) {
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
         return too_large(f.url, 1ull << 30);
       }},
      {"longer than announced", false,
       [](FixtureServer& s, const std::string& path) {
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
         return "http: error reading response body for url (" + f.url + "): ";
       }},
  };
  const auto house = state_->client;
  http::ClientOptions lowered;
  lowered.max_file_bytes = small;
  const auto low = std::make_shared<http::Client>(lowered);
  int n = 0;
  for (const auto& fault : faults) {
    for (const auto& kind : kinds()) {
      SCOPED_TRACE(fault.name + ", " + kind.name);
      state_->client = fault.small_cap ? low : house;
      auto file = fault.serve(srv_, "/files/" + std::to_string(++n) + ".bin");
      Reply r = kind.run(*this, file);
      const fs::path target = kind.target(*this);
      const std::string want = fault.error(file, kind, target);
      if (want.empty()) {
        ASSERT_TRUE(r.ok) << r.json;
        EXPECT_EQ(read_text(target), std::string(100, 'L'));
        fs::remove(target);
      } else {
        ASSERT_FALSE(r.ok);
        EXPECT_TRUE(r.error().starts_with(want)) << r.error();
        if (want.back() != ' ') {
          EXPECT_EQ(r.error(), want);
        }
        EXPECT_FALSE(fs::exists(target));
      }
      EXPECT_EQ(part_files(), std::vector<std::string>{});
    }
  }
}

TEST_F(FetchedFiles, APartFileNeverTakesTheNameOfAFileThere) {
  auto part_mod = srv_.add_file("/cdn/y.jar.part", "a mod named like a part file");
  auto mod = srv_.add_file("/cdn/y.jar", "the mod y");
  auto keep = srv_.add_file("/cdn/keep.part", "a good pack");
  auto other = srv_.add_file("/cdn/other.part", std::string(100000, 'o'));
  auto install_mod = [&](const FixtureServer::File& f, const std::string& name) {
    Json args = {{"instance_id", "i1"}, {"url", f.url}, {"filename", name}};
    return call(*state_, "install_mod", Json{{"args", args}}.dump());
  };
  auto install_resource = [&](const FixtureServer::File& f, const std::string& name,
                              Json sha1 = nullptr) {
    Json args = {{"instanceId", "i1"},
                 {"subdir", "resourcepacks"},
                 {"url", f.url},
                 {"filename", name},
                 {"sha1", sha1}};
    return call(*state_, "install_resource", args.dump());
  };
  // y.jar goes through "y.jar.part", the name of a mod already installed: it takes another.
  ASSERT_TRUE(install_mod(part_mod, "y.jar.part").ok);
  ASSERT_TRUE(install_mod(mod, "y.jar").ok);
  const fs::path mods = mods::mods_dir(Paths(root()), testing_support::plain("i1"));
  EXPECT_EQ(read_text(mods / "y.jar.part"), "a mod named like a part file");
  EXPECT_EQ(read_text(mods / "y.jar"), "the mod y");
  // keep.part's own part name is keep.part itself: a failed download must not take it away.
  ASSERT_TRUE(install_resource(keep, "keep.part").ok);
  const fs::path packs = root() / "instances" / "i1" / "resourcepacks";
  auto r = install_resource(other, "keep.part", std::string(40, '0'));
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error(), "hash mismatch for " + (packs / "keep.part").string());
  EXPECT_EQ(read_text(packs / "keep.part"), "a good pack");
  EXPECT_EQ(std::distance(fs::directory_iterator(packs), fs::directory_iterator()), 1);
  // And a good one replaces it as it should.
  auto fresh = srv_.add_file("/cdn/fresh.part", "a newer pack");
  ASSERT_TRUE(install_resource(fresh, "keep.part").ok);
  EXPECT_EQ(read_text(packs / "keep.part"), "a newer pack");
  EXPECT_EQ(std::distance(fs::directory_iterator(packs), fs::directory_iterator()), 1);
}

}  // namespace
