// The game's command line: collector presets, the class path, the tokens and the join.
#include <gtest/gtest.h>

#include <algorithm>

#include "config/version.hpp"
#include "launch/command.hpp"

namespace {

using launch::LaunchSpec;
using Args = std::vector<std::string>;

// The artifact path is relative: the class path tests expect it under /data/libraries. The first
// two parts of the name are what a loader entry's key is matched against, so "org.a:core:1.0" here
// gives way to a loader entry with the key "org.a:core".
versions::Library lib(std::string name, std::string path) {
  versions::Library l;
  l.name = std::move(name);
  versions::LibraryDownloads d;
  d.artifact = versions::Artifact{std::move(path), "http://x", "0", 1};
  l.downloads = d;
  return l;
}

// Builds a plain string argument. Type and text are both set, because a Value whose type is left
// at Object is passed over, as the Tokens test shows.
json::Value str(std::string s) {
  json::Value v;
  v.type = json::Type::String;
  v.s = std::move(s);
  return v;
}

// A complete vanilla launch that each test changes before building. The spec holds raw pointers to
// the members beside it, so a Fixture has to stay where it was built: a copy's spec would still
// point into the first one.
struct Fixture {
  Paths paths{"/data"};
  versions::VersionMeta version;
  auth::ms::Account account;
  std::filesystem::path java = "/jvm/bin/java";
  LaunchSpec spec;

  Fixture() {
    version.id = "1.20.1";
    version.main_class = "net.minecraft.client.main.Main";
    version.type = "release";
    version.asset_index.id = "5";
    version.libraries = {lib("org.a:core:1.0", "org/a/core-1.0.jar"),
                         lib("org.b:util:2.0", "org/b/util-2.0.jar")};
    account.uuid = "0f0e0d0c-0000-4000-8000-000000000001";
    account.username = "Steve";
    account.mc_access_token = "tok";
    spec.game_dir = "/data/instances/i1";
    spec.paths = &paths;
    spec.version = &version;
    spec.account = &account;
    spec.java = &java;
    spec.java_major = 21;
    spec.min_ram_mb = 1024;
    spec.max_ram_mb = 4096;
    spec.client_id = "00000000402b5328";
  }
  // Builds the command anew on each call, so a test can change the version or the account and call
  // it again on the same Fixture.
  Args args() { return launch::build_command(spec).args; }
};

// The arguments between -XX:+UnlockExperimentalVMOptions and -Djava.library.path.
Args jvm_middle(const Args& a) {
  // Relies on both markers being present and in this order. What lies between them is exactly what
  // the collector settings contribute, so a whole preset can be compared, including its order.
  auto b = std::find(a.begin(), a.end(), "-XX:+UnlockExperimentalVMOptions");
  auto e = std::find_if(a.begin(), a.end(), [](const std::string& s) {
    return s.rfind("-Djava.library.path=", 0) == 0;
  });
  return Args(b + 1, e);
}

// Expected for G1, and also for ZGC on Java 8, where the collector falls back to G1.
const Args kG1 = {"-XX:+UseG1GC", "-XX:G1NewSizePercent=20", "-XX:G1ReservePercent=20",
                  "-XX:MaxGCPauseMillis=50"};
// The part of this preset common to normal and fast start. -XX:+AlwaysPreTouch is not in the list
// because it appears only without fast start; the cases add it themselves.
const Args kAikar = {"-XX:+UseG1GC",
                     "-XX:+ParallelRefProcEnabled",
                     "-XX:MaxGCPauseMillis=200",
                     "-XX:+DisableExplicitGC",
                     "-XX:G1NewSizePercent=30",
                     "-XX:G1MaxNewSizePercent=40",
                     "-XX:G1HeapRegionSize=8M",
                     "-XX:G1ReservePercent=20",
                     "-XX:G1HeapWastePercent=5",
                     "-XX:G1MixedGCCountTarget=4",
                     "-XX:InitiatingHeapOccupancyPercent=15",
                     "-XX:G1MixedGCLiveThresholdPercent=90",
                     "-XX:G1RSetUpdatingPauseTimePercent=5",
                     "-XX:SurvivorRatio=32",
                     "-XX:+PerfDisableSharedMem",
                     "-XX:MaxTenuringThreshold=1",
                     "-Dusing.aikars.flags=https://mcflags.emc.gs",
                     "-Daikars.new.flags=true"};

// Takes the first list by value, so appending to it leaves the shared kG1 and kAikar lists
// unchanged.
Args concat(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LaunchCommand, CollectorPresets) {
  // The Java version decides how ZGC is requested: 21 gets it with the generational flag, 17
  // without, and 8 gets the G1 list. The aikar flag wins over the chosen collector, so it gives
  // the same result with Zgc as with G1. Fast start puts its two flags in front of the collector's
  // and, together with aikar, drops -XX:+AlwaysPreTouch.
  struct Case {
    const char* name;
    GcKind gc;
    bool aikar, fast;
    uint32_t java;
    Args expected;
  } cases[] = {
      {"g1", GcKind::G1, false, false, 21, kG1},
      {"parallel", GcKind::Parallel, false, false, 17, {"-XX:+UseParallelGC"}},
      {"zgc on 21", GcKind::Zgc, false, false, 21, {"-XX:+UseZGC", "-XX:+ZGenerational"}},
      {"zgc on 17", GcKind::Zgc, false, false, 17, {"-XX:+UseZGC"}},
      {"zgc on 8 falls back", GcKind::Zgc, false, false, 8, kG1},
      {"g1 fast", GcKind::G1, false, true, 21,
       concat({"-XX:TieredStopAtLevel=1", "-Xshare:auto"}, kG1)},
      {"aikar", GcKind::G1, true, false, 21, concat(kAikar, {"-XX:+AlwaysPreTouch"})},
      {"aikar over zgc", GcKind::Zgc, true, false, 21, concat(kAikar, {"-XX:+AlwaysPreTouch"})},
      {"aikar fast", GcKind::G1, true, true, 21,
       concat({"-XX:TieredStopAtLevel=1", "-Xshare:auto"}, kAikar)},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.spec.gc = c.gc;
    f.spec.aikar_flags = c.aikar;
    f.spec.fast_start = c.fast;
    f.spec.java_major = c.java;
    Args a = f.args();
    EXPECT_EQ(jvm_middle(a), c.expected) << c.name;
    // The heap limits and the unlock flag open the command line whatever the preset. The unlock
    // flag has to precede the experimental options, since the JVM refuses those while they are
    // locked.
    EXPECT_EQ(Args(a.begin(), a.begin() + 3),
              (Args{"-Xms1024M", "-Xmx4096M", "-XX:+UnlockExperimentalVMOptions"}))
        << c.name;
  }
}

TEST(LaunchCommand, MinimumMemoryNeverAboveMaximum) {
  // When the two conflict, the maximum stands and the minimum is lowered to it: 8192 and 2048 give
  // -Xms2048M -Xmx2048M. The JVM would refuse to start with an initial heap above the maximum.
  struct Case {
    uint32_t min, max;
    Args expected;
  } cases[] = {
      {1024, 4096, {"-Xms1024M", "-Xmx4096M"}},
      {4096, 4096, {"-Xms4096M", "-Xmx4096M"}},
      {8192, 2048, {"-Xms2048M", "-Xmx2048M"}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.spec.min_ram_mb = c.min;
    f.spec.max_ram_mb = c.max;
    Args a = f.args();
    EXPECT_EQ(Args(a.begin(), a.begin() + 2), c.expected) << c.min << " " << c.max;
  }
}

TEST(LaunchCommand, VanillaLayout) {
  Fixture f;
  // Present but empty arguments add nothing after the main class, so the last four entries of the
  // command are the library path, -cp, the class path and the main class.
  f.version.arguments = versions::Arguments{};
  auto cmd = launch::build_command(f.spec);
  EXPECT_EQ(cmd.program, "/jvm/bin/java");
  EXPECT_EQ(cmd.cwd, "/data/instances/i1");
  Args tail(cmd.args.end() - 4, cmd.args.end());
  // The libraries keep the version's order and the client jar comes last, joined by colons into a
  // single argument.
  EXPECT_EQ(tail, (Args{"-Djava.library.path=/data/natives", "-cp",
                        "/data/libraries/org/a/core-1.0.jar:/data/libraries/org/b/util-2.0.jar:"
                        "/data/versions/1.20.1/1.20.1.jar",
                        "net.minecraft.client.main.Main"}));
}

TEST(LaunchCommand, ClasspathWithLoaderProfile) {
  // Loader entries come first, then the version's libraries whose key the loader has not already
  // used. Keys and paths are both checked for repeats: x:one and x:two naming /l/a.jar place it
  // once, and a second x:one with /l/b.jar is dropped. An override jar takes the place of the
  // version's own jar and also moves forward, directly behind the loader entries and before
  // org.a:core.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::filesystem::path>> entries;
    std::optional<std::filesystem::path> override_jar;
    std::string expected;
  } cases[] = {
      {"loader library keeps the same key off",
       {{"org.a:core", "/data/libraries/org/a/core-9.jar"}},
       std::nullopt,
       "/data/libraries/org/a/core-9.jar:/data/libraries/org/b/util-2.0.jar:"
       "/data/versions/1.20.1/1.20.1.jar"},
      {"same path twice with two keys is placed once",
       {{"x:one", "/l/a.jar"}, {"x:two", "/l/a.jar"}},
       std::nullopt,
       "/l/a.jar:/data/libraries/org/a/core-1.0.jar:/data/libraries/org/b/util-2.0.jar:"
       "/data/versions/1.20.1/1.20.1.jar"},
      {"same key twice keeps the first",
       {{"x:one", "/l/a.jar"}, {"x:one", "/l/b.jar"}, {"", "/l/c.jar"}, {"", "/l/c.jar"}},
       std::nullopt,
       "/l/a.jar:/l/c.jar:/data/libraries/org/a/core-1.0.jar:/data/libraries/org/b/util-2.0.jar:"
       "/data/versions/1.20.1/1.20.1.jar"},
      {"override replaces the client jar",
       {{"org.b:util", "/l/util-3.jar"}},
       std::filesystem::path("/data/versions/1.20.1-forge/client-patched.jar"),
       "/l/util-3.jar:/data/versions/1.20.1-forge/client-patched.jar:"
       "/data/libraries/org/a/core-1.0.jar"},
  };
  for (const auto& c : cases) {
    Fixture f;
    loader::LoaderProfile p;
    p.main_class = "loader.Main";
    p.library_entries = c.entries;
    p.client_jar_override = c.override_jar;
    // The spec only points at the profile, so p has to live until both the class path and the
    // arguments are built.
    f.spec.loader_profile = &p;
    EXPECT_EQ(launch::build_classpath(f.spec), c.expected) << c.name;
    Args a = f.args();
    auto cp = std::find(a.begin(), a.end(), "-cp");
    ASSERT_NE(cp, a.end());
    // Two places after -cp, past the class path itself, stands the main class, which the profile
    // takes over from the version.
    EXPECT_EQ(*(cp + 2), "loader.Main") << c.name;
  }
}

TEST(LaunchCommand, ProfileArgumentsAndServerJoin) {
  Fixture f;
  loader::LoaderProfile p;
  p.main_class = "";
  // The token in both extra lists is there to show that profile arguments are passed on as
  // written, although ${version_name} is a token that the version's own arguments have replaced.
  p.extra_jvm_args = {"-Dloader=${version_name}"};
  p.extra_game_args = {"--tweak", "${version_name}"};
  f.version.arguments = versions::Arguments{{str("--v")}, {}};
  launch::JoinServer server{"play.zarvi.example", 25565};
  f.spec.loader_profile = &p;
  f.spec.server = &server;
  Args a = f.args();
  auto lib = std::find(a.begin(), a.end(), "-Djava.library.path=/data/natives");
  ASSERT_NE(lib, a.end());
  // The profile's JVM arguments stand between the library path and -cp, because anything after the
  // main class would go to the game instead of the JVM.
  EXPECT_EQ(*(lib + 1), "-Dloader=${version_name}");
  EXPECT_EQ(*(lib + 2), "-cp");
  EXPECT_EQ(*(lib + 4), "");  // the profile's main class, even when empty
  // The order after the main class is the version's arguments, then the profile's, then the
  // server's host and port.
  EXPECT_EQ(Args(lib + 5, a.end()), (Args{"--v", "--tweak", "${version_name}", "--server",
                                          "play.zarvi.example", "--port", "25565"}));
}

// The game arguments after the main class.
Args game_args(Fixture& f) {
  Args a = f.args();
  // Searches for the version's own main class, so this works only while no loader profile replaces
  // it. The class path cannot match by mistake, since it is one joined string.
  auto main = std::find(a.begin(), a.end(), f.version.main_class);
  return Args(main + 1, a.end());
}

TEST(LaunchCommand, Tokens) {
  Fixture f;
  // All tokens share one string, so a wrong value shows up in its place between the bars. An
  // unknown token is left as it is, and ${auth_session} receives the same text as
  // ${auth_access_token}.
  const char* all =
      "${auth_player_name}|${version_name}|${game_directory}|${assets_root}|"
      "${assets_index_name}|${auth_uuid}|${auth_access_token}|${auth_session}|${clientid}|"
      "${auth_xuid}|${user_type}|${version_type}|${user_properties}|${resolution_width}|"
      "${resolution_height}|${launcher_name}|${launcher_version}|${unknown_token}";
  // An object without a value, placed between two strings, must add no argument and must not stop
  // the ones after it.
  json::Value object;
  object.type = json::Type::Object;
  f.version.arguments = versions::Arguments{{str(all), object, str("--x")}, {}};
  EXPECT_EQ(game_args(f),
            (Args{"Steve|1.20.1|/data/instances/i1|/data/assets|5|"
                  "0f0e0d0c-0000-4000-8000-000000000001|tok|tok|00000000402b5328|0|msa|release|{}|"
                  "1280|720|ZarviLauncher|" +
                      std::string(config::kVersion) + "|${unknown_token}",
                  "--x"}));
  // Text put in by an earlier token is substituted by the later ones.
  f.account.username = "${version_name}";
  f.version.arguments = versions::Arguments{{str("${auth_player_name}")}, {}};
  EXPECT_EQ(game_args(f), Args{"1.20.1"});
}

TEST(LaunchCommand, LegacyArguments) {
  // Tokens are replaced before the text is split, so a game directory ending in "with space"
  // becomes two arguments. Splitting follows Unicode white space: the byte sequences are U+00A0
  // and U+3000. Leading, trailing and repeated separators give no empty arguments. The old string
  // is used only when arguments is absent; an empty Arguments still wins over it.
  struct Case {
    const char* name;
    std::optional<versions::Arguments> arguments;
    std::optional<std::string> legacy;
    Args expected;
  } cases[] = {
      {"split at runs of white space",
       std::nullopt,
       std::string("  --username ${auth_player_name}\t\t--version  ${version_name}\n"),
       {"--username", "Steve", "--version", "1.20.1"}},
      {"a substituted value with a space splits too",
       std::nullopt,
       std::string("--dir ${game_directory}"),
       {"--dir", "/data/instances/with", "space"}},
      {"unicode space separates",
       std::nullopt,
       std::string("a\xC2\xA0"
                   "b\xE3\x80\x80"
                   "c"),
       {"a", "b", "c"}},
      {"arguments win over minecraftArguments",
       versions::Arguments{},
       std::string("--ignored"),
       {}},
      {"neither", std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    Fixture f;
    // Set for all cases, but only the one that uses ${game_directory} shows the space in its
    // result.
    f.spec.game_dir = "/data/instances/with space";
    f.version.arguments = c.arguments;
    f.version.minecraft_arguments = c.legacy;
    EXPECT_EQ(game_args(f), c.expected) << c.name;
  }
}

TEST(LaunchCommand, PathsAreLossyText) {
  Fixture f;
  // The byte 0xFF is allowed in a Linux file name but is never valid UTF-8. It reaches the game as
  // U+FFFD, the bytes EF BF BD, so the argument no longer names the same directory.
  f.spec.game_dir = std::string("/data/instances/\xff");
  f.version.minecraft_arguments = "${game_directory}";
  EXPECT_EQ(game_args(f), Args{"/data/instances/\xEF\xBF\xBD"});
}

}  // namespace
