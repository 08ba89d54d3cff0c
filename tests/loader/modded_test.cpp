// Forge and NeoForge: the build choice and an installer step that cannot finish, then over
// loopback a generated installer in the published layout, its libraries and payload, its data
// values and real processors run by the system's Java, the cached profile, and the bad inputs they
// must refuse without leaving part files or a cache.
#include "loader/modded.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include "loader/loader_world.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace loader_test;
namespace modded = loader::modded;
using nlohmann::json;

TEST(LoaderInstall, ForgeRunsItsProcessorsThenUsesTheCache) {
  // The processors are real Java programs, started through the "java" command of the install
  // context, so the test is skipped on a machine where that command does not run.
  if (!have_java()) GTEST_SKIP() << "no java";
  World w;
  auto p = w.install(Loader::Forge);
  ASSERT_TRUE(p) << p.error().text();
  const fs::path dir = w.paths.version_dir(testing_support::plain("1.20.1-forge"));
  // The five libraries are the three of the version document plus two tools that only the
  // installer needs. Both the libraries and the processors report at every second item and at the
  // last one.
  EXPECT_EQ(w.take_events(),
            (std::vector<std::string>{"forge-meta 0/1", "forge-installer 0/1",
                                      "forge-installer 1/1", "forge-libs 4/5", "forge-libs 5/5",
                                      "forge-processors 2/3", "forge-processors 3/3"}));
  EXPECT_EQ((*p)->loader_version, "1.20.1-47.2.0");
  EXPECT_EQ((*p)->main_class, "zarvi.testgame.LoaderMain");
  // The game's libraries are the version document's only; the installer tools stay out.
  const fs::path own = w.lib("org/zarvi/forge/loader/1.20.1-47.2.0/loader-1.20.1-47.2.0.jar");
  const fs::path a = w.lib("org/zarvi/forge/lib-a/1.0/lib-a-1.0.jar");
  const fs::path b = w.lib("org/zarvi/forge/lib-b/1.0/lib-b-1.0.jar");
  using Entry = std::pair<std::string, fs::path>;
  // The order is that of the version document. It matters beyond this list, because the class path
  // text in the JVM arguments below follows it.
  EXPECT_EQ((*p)->library_entries, (std::vector<Entry>{{"org.zarvi.forge:loader", own},
                                                       {"org.zarvi.forge:lib-a", a},
                                                       {"org.zarvi.forge:lib-b", b}}));
  EXPECT_EQ(read_text(own), w.game_jar);  // from the installer's payload
  EXPECT_TRUE(fs::exists(w.lib("org/zarvi/forge/installertools/1.0/installertools-1.0.jar")));
  // This library came over the network, unlike the loader's own jar, which was unpacked from the
  // installer.
  EXPECT_EQ(w.srv.count("/forge-maven/org/zarvi/forge/lib-a/1.0/lib-a-1.0.jar"), 1u);
  EXPECT_EQ((*p)->extra_game_args, (std::vector<std::string>{"--launchTarget", "forgeclient"}));
  const std::string libs = w.paths.libraries().string();
  // These arguments hold absolute paths inside this World, so the expected text is put together
  // from the same paths. The value of zarvi.cp joins the three libraries with the separator that
  // zarvi.sep shows.
  EXPECT_EQ(
      (*p)->extra_jvm_args,
      (std::vector<std::string>{"-DlibraryDirectory=" + libs,
                                "-Dzarvi.cp=" + own.string() + ":" + a.string() + ":" + b.string(),
                                "-Dzarvi.sep=:", "-Dzarvi.name=1.20.1"}));
  // The processor's patched jar, the data file it read and the copied game jar.
  ASSERT_EQ((*p)->client_jar_override, dir / "client-patched.jar");
  EXPECT_EQ(read_text(dir / "client-patched.jar"), w.game_jar);
  // The name comes from the installer entry data/client.lzma, with its slash turned into an
  // underscore so that the file lies directly in the version folder.
  EXPECT_EQ(read_text(dir / "data_client.lzma"), "binpatch-forge");
  EXPECT_EQ(read_text(dir / "client.jar"), w.game_jar);
  auto cache = loader::read_profile(dir / "loader-profile.json");
  ASSERT_TRUE(cache);
  EXPECT_EQ(*cache, **p);

  // From here on the log covers both the cached launch and the repair after it, since it is not
  // cleared again.
  w.srv.clear_log();
  auto again = w.install(Loader::Forge);
  ASSERT_TRUE(again);
  EXPECT_EQ(**again, **p);
  EXPECT_EQ(w.take_events(), (std::vector<std::string>{"forge-ready 1/1"}));
  EXPECT_TRUE(w.srv.requests().empty());

  // Without its patched jar the cache is incomplete: the stored installer is kept (it matches
  // the published checksum) and the processors run again.
  fs::remove(dir / "client-patched.jar");
  ASSERT_TRUE(w.install(Loader::Forge));
  // Compared with the first run, the two forge-installer reports are gone, while the libraries are
  // still gone through and counted.
  EXPECT_EQ(w.take_events(),
            (std::vector<std::string>{"forge-meta 0/1", "forge-libs 4/5", "forge-libs 5/5",
                                      "forge-processors 2/3", "forge-processors 3/3"}));
  // The checksum may be asked for again, but the installer itself must not be.
  EXPECT_EQ(w.srv.count(w.fx.installer_path["forge"]), 0u);
}

// Covers what differs from Forge: the choice of version, the stage names, a version folder of its
// own and the launch target. The steps shared with Forge are checked in detail by the test above.
TEST(LoaderInstall, NeoForgeChoosesItsReleaseBuild) {
  if (!have_java()) GTEST_SKIP() << "no java";
  World w;
  auto p = w.install(Loader::NeoForge);
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ((*p)->loader_version, "20.1.5");
  EXPECT_EQ(w.take_events().front(), "neoforge-meta 0/1");
  EXPECT_EQ((*p)->client_jar_override,
            w.paths.version_dir(testing_support::plain("1.20.1-neoforge")) / "client-patched.jar");
  EXPECT_EQ((*p)->extra_game_args, (std::vector<std::string>{"--launchTarget", "neoforgeclient"}));
  // The second install has to find the patched jar in NeoForge's own folder, and then reports
  // nothing but ready.
  ASSERT_TRUE(w.install(Loader::NeoForge));
  EXPECT_EQ(w.take_events(), (std::vector<std::string>{"neoforge-ready 1/1"}));
}

// Calls resolve_data_value directly, so it needs no server and no Java. The value's first
// characters decide its form, and the table holds each form with its edge cases.
TEST(LoaderInstall, DataValues) {
  TempDir t;
  // The root supplies the libraries folder for names in brackets, and the version folder receives
  // the files taken out of the installer.
  const fs::path root = t.path() / "data", dir = root / "versions/1.20.1-forge";
  const fs::path inst = dir / "installer.jar";
  // Entry names in the archive have no leading slash, while the values that refer to them do. Both
  // "/data/client.lzma" and "//data/sub/x.bin" must find their entries, so leading slashes are
  // dropped.
  write_text(inst, build_zip({{"data/client.lzma", "patch", ZipEntry::File, /*deflate=*/true},
                              {"data/sub/x.bin", "x", ZipEntry::File, /*deflate=*/true}}));
  // The installer has no entry data/kept.lzma, so the row for it can succeed only by using the
  // file already stored here.
  write_text(dir / "data_kept.lzma", "stored");
  struct Case {
    // Quotes mark literal text and are removed, brackets mark a library and become its path, and a
    // leading slash marks an installer file. A lone "'" or "[" has no closing partner and is
    // passed on unchanged, as is "{KEY}".
    std::string raw, want, error;
  } cases[] = {
      {"", "", ""},
      {"'1.0'", "1.0", ""},
      {"''", "", ""},
      {"'", "'", ""},
      {"[", "[", ""},
      {"{KEY}", "{KEY}", ""},
      {"plain", "plain", ""},
      {"[g.h:a:1]", (root / "libraries/g/h/a/1/a-1.jar").string(), ""},
      {"[g:a:1:mappings@txt]", (root / "libraries/g/a/1/a-1-mappings.txt").string(), ""},
      {"/data/client.lzma", (dir / "data_client.lzma").string(), ""},
      {"//data/sub/x.bin", (dir / "data_sub_x.bin").string(), ""},
      {"/data/kept.lzma", (dir / "data_kept.lzma").string(), ""},  // there already: reused
      {"/data/none.lzma", "", "installer file data/none.lzma missing"},
      {"/../x", "", "bad installer path: /../x"},
      {"/data/../../x", "", "bad installer path: /data/../../x"},
      {"[g:..:1]", "", "bad maven coords: g:..:1"},
  };
  for (const auto& c : cases) {
    // Rows without an error must give exactly the wanted text. For "[g:a:1:mappings@txt]" that is
    // the path libraries/g/a/1/a-1-mappings.txt below the root, whether or not that file exists.
    auto r = modded::resolve_data_value(c.raw, inst, dir, root);
    if (!c.error.empty()) {
      ASSERT_FALSE(r) << c.raw;
      EXPECT_EQ(r.error().text(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << c.raw << ": " << r.error().text();
    EXPECT_EQ(*r, c.want) << c.raw;
  }
  // The resolved path alone does not show that the entry was unpacked, so the bytes are read too.
  // The last line shows that a file already present is not overwritten.
  EXPECT_EQ(read_text(dir / "data_client.lzma"), "patch");
  EXPECT_EQ(read_text(dir / "data_sub_x.bin"), "x");
  EXPECT_EQ(read_text(dir / "data_kept.lzma"), "stored");
}

TEST(LoaderInstall, ForgeBadInputs) {
  if (!have_java()) GTEST_SKIP() << "no java";
  using Parts = InstallerParts;
  // Makes a step that takes the finished jar and damages one entry in it. The returned lambda
  // holds its own copy of the name, because the parameter is gone by the time the step runs.
  auto damaged = [](std::string entry) {
    return [entry](std::string jar) { return damage_entry(std::move(jar), entry); };
  };
  // Entries below maven/ are the installer's payload and are unpacked into the libraries folder.
  const std::string big = "maven/org/zarvi/big/1/big-1.jar";
  // An entry this large is refused by an unpack limit one byte below it, which every other entry
  // of the installer (the stand-in game jar among them) stays well under.
  constexpr std::size_t kOverLimit = 64 * 1024;
  // Zeros, deflated: a small compressed body, with headers that claim `claimed` (none: the truth).
  auto big_payload = [big](std::size_t size, std::optional<std::uint32_t> claimed = {}) {
    // Captured by value, since the function is run after this call has returned. In one case 1 MiB
    // is claimed to be 10 bytes with a limit of 65536: the claim would pass, so the refusal has to
    // come from the bytes really unpacked.
    return [big, size, claimed](World&, Parts& p) {
      p.entries.push_back({big, std::string(size, '\0'), ZipEntry::File, true, claimed});
    };
  };
  // Three hooks act at different moments: "change" edits the parts before the jar is built, "jar"
  // alters the built bytes, and "after" changes the server once the installer is up. Each may be
  // left empty. Designated initialisers must follow the order of these fields.
  struct Case {
    std::string name;
    std::function<void(World&, Parts&)> change = {};  // the installer served
    std::string error;                                // a prefix of the text
    std::chrono::milliseconds limit = std::chrono::minutes(15);
    std::function<void(World&)> after = {};  // changes to the server after serving
    std::uint64_t unpack_limit = loader::zip::kMaxEntry;
    std::function<std::string(std::string)> jar = {};  // the served jar made from the parts'
  } cases[] = {
      {"no promotion",
       {},
       "no Forge build for MC 1.20.1",
       std::chrono::minutes(15),
       [](World& w) {
         // The list is well formed but knows only another game version, so the choice of a build
         // comes out empty.
         w.srv.add_json("/forge-files/net/minecraftforge/forge/promotions_slim.json",
                        R"({"promos":{"1.19-latest":"1"}})");
       }},
      {"checksum differs",
       {},
       "hash mismatch for ",
       std::chrono::minutes(15),
       [](World& w) {
         // Forty zeros have the form of a SHA-1, so the text itself is acceptable and the
         // comparison is what fails.
         w.srv.add_file(w.fx.installer_path["forge"] + ".sha1", std::string(40, '0'), "text/plain");
       }},
      {"no published checksum",
       {},
       "http: HTTP status client error (404 Not Found) for url (http://127.0.0.1:",
       std::chrono::minutes(15),
       [](World& w) { w.srv.remove(w.fx.installer_path["forge"] + ".sha1"); }},
      {"checksum is no SHA-1",
       {},
       "hash mismatch for ",
       std::chrono::minutes(15),
       [](World& w) {
         // For the installer, text that is no digest simply fails to match. Fabric's libraries
         // instead report such text as a bad published checksum.
         w.srv.add_file(w.fx.installer_path["forge"] + ".sha1", "<html>", "text/plain");
       }},
      {"cut installer",
       {},
       "http: error reading response body",
       std::chrono::minutes(15),
       [](World& w) { w.srv.cut_body(w.fx.installer_path["forge"], 100); }},
      {"installer announced past its cap",
       {},
       "http: installer too large: ",
       std::chrono::minutes(15),
       [](World& w) { w.srv.endless_body(w.fx.installer_path["forge"], /*with_length=*/true); }},
      {"installer without end or length",
       {},
       "http: installer too large: ",
       std::chrono::minutes(15),
       [](World& w) {
         // Without an announced length the size is known only by counting what arrives, so the cap
         // is lowered to 64 KiB to end the case quickly. Setting it this late still works, because
         // install() reads the limit when it builds its context.
         w.installer_limit = 64 << 10;
         w.srv.endless_body(w.fx.installer_path["forge"], /*with_length=*/false);
       }},
      {"installer longer than announced",
       {},
       "hash mismatch for ",
       std::chrono::minutes(15),
       [](World& w) {
         // A stale installer on disk: the checksum is fetched first, then only the body.
         write_text(w.paths.version_dir(testing_support::plain("1.20.1-forge")) / "installer.jar",
                    "stale");
         // The answer announces 100 bytes although the jar is longer. HTTP ends a body at its
         // announced length, so the bytes received cannot have the published digest.
         w.srv.announce_length(w.fx.installer_path["forge"], 100);
       }},
      {"installer error page without end",
       {},
       "http: HTTP status client error (404 Not Found) for url (",
       std::chrono::minutes(15),
       [](World& w) {
         // The status must be reported in spite of the unending body: the expected error is the
         // 404, not the size error of the cases before it.
         w.srv.set_status(w.fx.installer_path["forge"], 404);
         w.srv.endless_body(w.fx.installer_path["forge"], /*with_length=*/false,
                            std::uint64_t{1} << 40);
       }},
      {"not a zip",
       {},
       "zip: ",
       std::chrono::minutes(15),
       [](World& w) { serve_installer(w.srv, w.fx.installer_path["forge"], "not a zip at all"); }},
      {"no version.json", [](World&, Parts& p) { p.version = nullptr; },
       "installer missing version.json"},
      {"no install_profile.json", [](World&, Parts& p) { p.profile = nullptr; },
       "installer missing install_profile.json"},
      {"a key given twice",
       [](World&, Parts& p) {
         // A json object cannot hold one key twice, so the document is edited as text. Position 1
         // is just behind the opening brace.
         std::string text = p.profile.dump();
         text.insert(1, R"("data":{},)");  // before the profile's own data
         // A null profile keeps the parts from writing their own install_profile.json, so the
         // edited text added next is the only entry of that name.
         p.profile = nullptr;
         p.entries.push_back({"install_profile.json", text});
       },
       "json: duplicate field `data`"},
      {"data path escapes",
       [](World&, Parts& p) {
         // The bad value sits under an extra key and the usual ones stay valid, so the error can
         // only come from this entry.
         p.profile["data"]["EVIL"] = {{"client", "/../x"}};
       },
       "bad installer path: /../x"},
      {"data file missing",
       [](World&, Parts& p) {
         p.profile["data"]["GONE"] = {{"client", "/data/gone.lzma"}};
       },
       "installer file data/gone.lzma missing"},
      {"empty sha1 never matches",
       [](World&, Parts& p) { p.profile["libraries"][1]["downloads"]["artifact"]["sha1"] = ""; },
       "hash mismatch for "},
      {.name = "version.json unreadable", .error = "io: ", .jar = damaged("version.json")},
      {.name = "payload entry unreadable",
       .error = "io: ",
       .jar = damaged("maven/org/zarvi/forge/mappings/1.0/mappings-1.0-mappings.txt")},
      {.name = "data entry unreadable", .error = "io: ", .jar = damaged("data/client.lzma")},
      // An entry that unpacks to more than the limit, as a small compressed body can, also when
      // its headers claim less.
      {.name = "payload entry too large",
       .change = big_payload(kOverLimit),
       .error = "zip: entry too large: " + big,
       .unpack_limit = kOverLimit - 1},
      {.name = "payload entry larger than it says",
       .change = big_payload(1 << 20, 10),
       .error = "zip: entry too large: " + big,
       .unpack_limit = 1 << 16},
      {.name = "data entry too large",
       .change = [](World&, Parts& p) { p.entries[2].data = std::string(kOverLimit, '\0'); },
       .error = "zip: entry too large: data/client.lzma",
       .unpack_limit = kOverLimit - 1},
      {"processor jar escapes",
       [](World&, Parts& p) { p.profile["processors"][1]["jar"] = "a:..:1"; },
       "bad maven coords: a:..:1"},
      {"processor fails",
       [](World&, Parts& p) {
         // Index 2 is the last of the three processors. Its exit code 3 appears in the message as
         // Some(3).
         p.profile["processors"][2]["args"] = json::array({"--fail", "3"});
       },
       "processor zarvi.testprocessor.Main failed: Some(3)"},
      {"processor checks its data", [](World&, Parts& p) { p.entries[2].data = "other bytes"; },
       "processor zarvi.testprocessor.Main failed: Some(4)"},
      {"processor runs too long",
       [](World&, Parts& p) { p.profile["processors"][2]["args"] = json::array({"--sleep"}); },
       "processor zarvi.testprocessor.Main did not finish within 1500 ms and was ended",
       std::chrono::milliseconds(1500)},
      {"processor jar without Main-Class",
       [](World& w, Parts& p) {
         // The jar is a readable archive whose manifest names no main class. Its checksum is
         // published as well, so that it passes the download and fails only when the processor is
         // about to start.
         auto jar = w.srv.add_file("/forge-maven/x/plain/1/plain-1.jar", manifest_jar(""));
         w.srv.add_file("/forge-maven/x/plain/1/plain-1.jar.sha1", jar.sha1);
         // The jar has to be listed as a library, because processors are started from files that
         // the library step has put in place.
         p.profile["libraries"].push_back(
             {{"name", "x:plain:1"}, {"url", w.srv.url("/forge-maven/")}});
         p.profile["processors"][2]["jar"] = "x:plain:1";
       },
       "Main-Class not found in processor jar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    // The limits are set before install(), which copies them into the context of that one run.
    w.limit = c.limit;
    w.unpack_limit = c.unpack_limit;
    // With neither hook set, the good installer that the World's constructor put up stays in
    // place, and the case relies on "after" or on a limit alone.
    if (c.change || c.jar) {
      auto parts = installer_parts(w.srv, w.fx, "forge");
      if (c.change) c.change(w, parts);
      // The jar is built from the changed parts first and damaged afterwards, so a case could use
      // both hooks.
      serve_installer(w.srv, w.fx.installer_path["forge"],
                      c.jar ? c.jar(parts.jar()) : parts.jar());
    }
    // This has to come after serving, or the installer put up above would replace the answers that
    // the case has spoiled.
    if (c.after) c.after(w);
    auto r = w.install(Loader::Forge);
    ASSERT_FALSE(r);
    // Only the start of the text is compared, since some messages go on with a URL that holds the
    // server's port.
    EXPECT_EQ(r.error().text().rfind(c.error, 0), 0u) << r.error().text();
    EXPECT_EQ(w.part_files(), std::vector<std::string>{});
    // The cache file is what makes a later launch report ready, so a failed install must not leave
    // one behind.
    EXPECT_FALSE(fs::exists(w.paths.version_dir(testing_support::plain("1.20.1-forge")) /
                            "loader-profile.json"));
  }
}

// Entries and libraries whose paths are not plain are left out; the rest installs as usual.
TEST(LoaderInstall, ForgeLeavesOutWhatIsNotPlain) {
  if (!have_java()) GTEST_SKIP() << "no java";
  // The name passed in is well formed in each use, so the artifact's own path is the sole reason
  // for leaving the library out.
  auto library = [](const std::string& name, const std::string& path) {
    return json{{"name", name}, {"downloads", {{"artifact", {{"path", path}, {"url", ""}}}}}};
  };
  struct Case {
    std::string name;
    std::function<void(InstallerParts&)> change;
    // Pairs of the key expected in the profile and the path below the libraries folder.
    std::vector<std::pair<std::string, std::string>> more_entries = {};  // beyond the usual three
  } cases[] = {
      {"payload leaves libraries/",
       [](InstallerParts& p) {
         // With maven/ standing for the libraries folder, this entry would land one level up, as
         // x.jar in the data root. That is the place looked at further down.
         p.entries.push_back({"maven/../x.jar", "x"});
       }},
      {"payload with a dot component",
       [](InstallerParts& p) {
         p.entries.push_back({"maven/org/./x.jar", "x"});
       }},
      {"payload with a backslash",
       [](InstallerParts& p) {
         p.entries.push_back({"maven/org\\x.jar", "x"});
       }},
      {"library path leaves libraries/",
       [&](InstallerParts& p) {
         p.version["libraries"].push_back(library("a:b:1", "../../evil.jar"));
       }},
      {"library path absolute",
       [&](InstallerParts& p) {
         p.version["libraries"].push_back(library("a:b:1", "/tmp/evil.jar"));
       }},
      {"library path with a dot component",
       [&](InstallerParts& p) { p.version["libraries"].push_back(library("a:b:1", "a/./b.jar")); }},
      {"library path with a NUL byte",
       [&](InstallerParts& p) {
         // The length is given because a string built from a plain literal stops at the first NUL
         // and would be just "a". The 11 characters are the letter, the NUL and the nine that
         // follow.
         p.version["libraries"].push_back(library("a:b:1", std::string("a\0/../b.jar", 11)));
       }},
      // A name of fewer than three parts is its own path: a library like any other.
      {"library name of two parts",
       [](InstallerParts& p) {
         // This library has neither a URL nor an artifact, so its file comes from the payload
         // entry added next, whose path is the name itself.
         p.version["libraries"].push_back({{"name", "x:y"}});
         p.entries.push_back({"maven/x:y", "two parts"});
       },
       {{"x:y", "x:y"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto parts = installer_parts(w.srv, w.fx, "forge");
    c.change(parts);
    serve_installer(w.srv, w.fx.installer_path["forge"], parts.jar());
    auto p = w.install(Loader::Forge);
    ASSERT_TRUE(p) << p.error().text();
    using Entry = std::pair<std::string, fs::path>;
    // The usual three libraries in their usual order. A bad library must be missing from the list
    // without disturbing its neighbours or failing the install.
    std::vector<Entry> want = {
        {"org.zarvi.forge:loader",
         w.lib("org/zarvi/forge/loader/1.20.1-47.2.0/loader-1.20.1-47.2.0.jar")},
        {"org.zarvi.forge:lib-a", w.lib("org/zarvi/forge/lib-a/1.0/lib-a-1.0.jar")},
        {"org.zarvi.forge:lib-b", w.lib("org/zarvi/forge/lib-b/1.0/lib-b-1.0.jar")}};
    for (const auto& [key, path] : c.more_entries) want.emplace_back(key, w.lib(path));
    EXPECT_EQ((*p)->library_entries, want);
    // The rest of the payload is in place, and nothing was written beside libraries/.
    EXPECT_EQ(read_text(want[0].second), w.game_jar);
    EXPECT_FALSE(fs::exists(w.paths.root() / "x.jar"));
    EXPECT_FALSE(fs::exists(w.paths.root() / "evil.jar"));
    for (const auto& [key, path] : c.more_entries) EXPECT_EQ(read_text(w.lib(path)), "two parts");
  }
}

// Without `arguments`, the old `minecraftArguments` text is split at runs of Unicode white space.
TEST(LoaderInstall, ForgeLegacyArgumentsSplitAtWhiteSpace) {
  if (!have_java()) GTEST_SKIP() << "no java";
  World w;
  auto parts = installer_parts(w.srv, w.fx, "forge");
  // The old text counts only when the newer key is absent, so that key is removed first.
  parts.version.erase("arguments");
  // U+00A0, U+3000, U+2028 and ASCII white space separate; U+200B does not.
  parts.version["minecraftArguments"] =
      "--username ${auth_player_name}\xC2\xA0--tweakClass\xE3\x80\x80x.Tweaker \t\xE2\x80\xA8"
      "--a\xE2\x80\x8B"
      "b ";
  serve_installer(w.srv, w.fx.installer_path["forge"], parts.jar());
  auto p = w.install(Loader::Forge);
  ASSERT_TRUE(p) << p.error().text();
  // The run of space, tab and U+2028 makes one cut, and the space at the end adds no empty
  // argument. The player name stays a placeholder in the profile. The literal is broken before "b"
  // because a hex escape takes in every hex digit that follows, and b is one.
  EXPECT_EQ((*p)->extra_game_args, (std::vector<std::string>{"--username", "${auth_player_name}",
                                                             "--tweakClass", "x.Tweaker",
                                                             "--a\xE2\x80\x8B"
                                                             "b"}));
  // The old form describes game arguments only, so nothing is left for the JVM.
  EXPECT_EQ((*p)->extra_jvm_args, std::vector<std::string>{});
}

// A document in array form is no object: it has none of the keys read.
TEST(LoaderInstall, ForgeReadsTheKeysOfObjectsOnly) {
  if (!have_java()) GTEST_SKIP() << "no java";
  // The two rows show which document supplies what: dropping the keys of one leaves the other's
  // share of the work untouched.
  struct Case {
    std::string name;
    std::function<void(InstallerParts&)> change;
    std::vector<std::string> events;
    std::string main_class;
    std::size_t library_entries;
    bool patched;  // the processors ran
  } cases[] = {
      {"install profile in array form",
       [](InstallerParts& p) {
         // The same values without their keys. The installer's two tools and its processors
         // vanish, so the library count falls from 5 to the version document's 3 and no patched
         // jar is made.
         p.profile =
             json::array({p.profile["libraries"], p.profile["data"], p.profile["processors"]});
       },
       {"forge-meta 0/1", "forge-installer 0/1", "forge-installer 1/1", "forge-libs 3/3"},
       "zarvi.testgame.LoaderMain",
       3,
       false},
      {"version document in array form",
       [](InstallerParts& p) {
         // Now only the installer's two tools remain to be fetched. The main class falls back to
         // the game's own and the profile lists no libraries, yet the processors still run and
         // patch the jar.
         p.version = json::array({p.version["libraries"], p.version["mainClass"]});
       },
       {"forge-meta 0/1", "forge-installer 0/1", "forge-installer 1/1", "forge-libs 2/2",
        "forge-processors 2/3", "forge-processors 3/3"},
       "net.minecraft.client.main.Main",
       0,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto parts = installer_parts(w.srv, w.fx, "forge");
    c.change(parts);
    serve_installer(w.srv, w.fx.installer_path["forge"], parts.jar());
    auto p = w.install(Loader::Forge);
    ASSERT_TRUE(p) << p.error().text();
    EXPECT_EQ(w.take_events(), c.events);
    EXPECT_EQ((*p)->main_class, c.main_class);
    EXPECT_EQ((*p)->library_entries.size(), c.library_entries);
    EXPECT_EQ((*p)->client_jar_override.has_value(), c.patched);
  }
}

// The launcher's standard output or error, written to a file while it lives.
class StreamToFile {
 public:
  // Flushing comes first, so that text buffered earlier still goes to the real stream. The
  // original target is kept as a duplicate, then the file takes over the descriptor number.
  // Programs started meanwhile inherit that number, so their output lands in the file too.
  StreamToFile(int fd, const fs::path& file) : fd_(fd) {
    std::fflush(nullptr);
    saved_ = ::dup(fd);
    int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(to, fd);
    ::close(to);
  }
  ~StreamToFile() {
    // Text buffered while the file was in place must be written before the descriptor is switched
    // back, or it would come out on the real stream.
    std::fflush(nullptr);
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  // A copy would restore the stream and close the same saved descriptor a second time, so copying
  // is ruled out.
  StreamToFile(const StreamToFile&) = delete;
  StreamToFile& operator=(const StreamToFile&) = delete;

 private:
  int fd_;
  // A duplicate of the original target, owned by this object and closed once the stream is
  // restored.
  int saved_;
};

// A processor writes to the launcher's own standard output and error, not to its log.
TEST(LoaderInstall, ProcessorsWriteToTheLaunchersStreams) {
  if (!have_java()) GTEST_SKIP() << "no java";
  struct Case {
    std::string name;
    int fd;
    std::function<void(InstallerParts&)> change;
    std::string line;  // a line that begins with this
  } cases[] = {
      {"standard output", 1, {}, "processor: wrote "},
      {"standard error", 2,
       [](InstallerParts& p) {
         // A normal run is used for standard output. For standard error the last processor is made
         // to fail, since its failure message is the line looked for.
         p.profile["processors"][2]["args"] = json::array({"--fail", "3"});
       },
       "processor: failing with 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto parts = installer_parts(w.srv, w.fx, "forge");
    if (c.change) c.change(parts);
    serve_installer(w.srv, w.fx.installer_path["forge"], parts.jar());
    // The file lies beside the data folder in the World's temporary directory and goes away with
    // it.
    const fs::path file = w.dir.path() / "stream.txt";
    {
      // The object lives only for this block, so the real stream is back, and the file complete,
      // before it is read and the check prints anything. The install's result is ignored because
      // the second case is meant to fail.
      StreamToFile to_file(c.fd, file);
      (void)w.install(Loader::Forge);
    }
    const std::string out = read_text(file);
    // The line may be the first in the file or follow a newline. Other output may surround it, so
    // the whole text is not compared.
    EXPECT_TRUE(out.rfind(c.line, 0) == 0 || out.find("\n" + c.line) != std::string::npos) << out;
  }
}

TEST(LoaderRules, ForgeAndNeoForgeBuilds) {
  std::map<std::string, std::string> both = {{"1.20.1-latest", "47.2.5"},
                                             {"1.20.1-recommended", "47.2.0"}};
  // The recommended build wins although the latest one, 47.2.5, is newer. The latest serves only
  // when nothing is recommended.
  EXPECT_EQ(modded::choose_forge_build(both, "1.20.1"), "47.2.0");
  EXPECT_EQ(modded::choose_forge_build({{"1.20.1-latest", "47.2.5"}}, "1.20.1"), "47.2.5");
  // The game version has to match the key in full: "1.20" is the start of "1.20.1-latest" but gets
  // no build from it.
  EXPECT_EQ(modded::choose_forge_build(both, "1.20"), std::nullopt);

  // A release version loses its leading "1." to give the builds' prefix, so 1.20.4 looks for
  // 20.4.x, while a snapshot such as 24w14a is used as it is. Among the matches the last one that
  // is not a beta wins, and the last beta serves if there is nothing else.
  struct Case {
    std::vector<std::string> versions;
    std::string mc;
    std::optional<std::string> want;
  } cases[] = {
      {{"20.4.1", "20.4.2", "20.4.3-beta", "20.5.1"}, "1.20.4", "20.4.2"},
      {{"20.4.1-beta", "20.4.2-beta"}, "1.20.4", "20.4.2-beta"},
      // 1.21 means 21.0.x only: the 21.1 builds are for 1.21.1.
      {{"21.0.1", "21.0.2", "21.1.5", "21.4.1"}, "1.21", "21.0.2"},
      {{"21.1.5"}, "1.21", std::nullopt},
      {{"21.1.5", "21.1.7"}, "1.21.1", "21.1.7"},
      {{"24w14a.1", "24w14a.2-beta"}, "24w14a", "24w14a.1"},
      {{"20.4.1"}, "1.19.2", std::nullopt},
  };
  // In the first row 20.4.3-beta is the newest match, but 20.4.2 is chosen, and 20.5.1 belongs to
  // another game version.
  for (const auto& c : cases)
    EXPECT_EQ(modded::choose_neoforge_version(c.versions, c.mc), c.want) << c.mc;
}

// installer_step runs a step and turns whatever it throws into an error, so that an exception does
// not leave the install. A status the step returns itself is passed on unchanged, without the
// step's name in front.
TEST(LoaderRules, InstallerStepThatCannotFinish) {
  struct Case {
    std::string what;
    // The steps cover four ways to end: success, a returned error, a thrown std::exception, whose
    // text follows the name, and a thrown value of another type, which has no text and gets a
    // fixed one.
    std::function<Status()> step;
    std::string error;
  } cases[] = {
      {"installer extract", [] { return Status(); }, ""},
      {"installer payload", [] { return Status(LauncherError::other("its own")); }, "its own"},
      {"installer extract", []() -> Status { throw std::runtime_error("out of room"); },
       "installer extract: out of room"},
      {"installer payload", []() -> Status { throw std::bad_alloc(); },
       "installer payload: std::bad_alloc"},
      {"data extract", []() -> Status { throw 7; }, "data extract: the step failed"},
  };
  for (const auto& c : cases) {
    Status st = modded::installer_step(c.what, c.step);
    // Success is written as an empty text, so that one comparison serves both outcomes.
    EXPECT_EQ(st ? "" : st.error().text(), c.error) << c.what;
  }
}

}  // namespace
