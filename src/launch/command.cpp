#include "launch/command.hpp"

#include <algorithm>
#include <unordered_set>

#include "config/version.hpp"
#include "core/text.hpp"
#include "versions/rules.hpp"

namespace launch {

using text::path_text;
namespace {

struct Classpath {
  std::vector<std::string> list;
  std::unordered_set<std::string> seen_paths;
  std::unordered_set<std::string> seen_keys;

  // The path is recorded before the key is checked, so an entry refused for its key still blocks
  // its path later. After ("a", x.jar) and ("a", y.jar) only x.jar is listed, and ("b", y.jar) is
  // then refused too. An empty key skips the key check.
  void add(const std::string& key, const std::filesystem::path& path) {
    std::string text = path_text(path);
    if (!seen_paths.insert(text).second) return;
    if (!key.empty() && !seen_keys.insert(key).second) return;
    list.push_back(std::move(text));
  }
};

struct TokenValues {
  std::vector<std::pair<std::string_view, std::string>> pairs;
};

TokenValues token_values(const LaunchSpec& spec) {
  const auto& v = spec.version;
  const auto& a = spec.account;
  return {{
      {"${auth_player_name}", a.username},
      {"${version_name}", v.id},
      {"${game_directory}", path_text(spec.game_dir)},
      {"${assets_root}", path_text(spec.paths.root() / "assets")},
      {"${assets_index_name}", v.asset_index.id.text()},
      {"${auth_uuid}", a.uuid},
      {"${auth_access_token}", a.mc_access_token},
      {"${auth_session}", a.mc_access_token},
      {"${clientid}", spec.client_id},
      {"${auth_xuid}", "0"},
      {"${user_type}", "msa"},
      {"${version_type}", v.type},
      {"${user_properties}", "{}"},
      {"${resolution_width}", std::to_string(spec.width)},
      {"${resolution_height}", std::to_string(spec.height)},
      {"${launcher_name}", "ZarviLauncher"},
      {"${launcher_version}", config::kVersion},
  }};
}

std::string substitute(std::string s, const TokenValues& values) {
  for (const auto& [token, value] : values.pairs) text::replace_all(s, token, value);
  return s;
}

// The aikar_flags set takes precedence and returns before spec.gc is looked at.
void collector_args(const LaunchSpec& spec, std::vector<std::string>& args) {
  const std::vector<std::string> g1 = {"-XX:+UseG1GC", "-XX:G1NewSizePercent=20",
                                       "-XX:G1ReservePercent=20", "-XX:MaxGCPauseMillis=50"};
  if (spec.aikar_flags) {
    const char* flags[] = {"-XX:+UseG1GC",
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
                           "-XX:MaxTenuringThreshold=1"};
    args.insert(args.end(), std::begin(flags), std::end(flags));
    args.push_back(std::string("-Dusing.aikars.flags=") + kAikarFlagsUrl);
    args.emplace_back("-Daikars.new.flags=true");
    // Touching the whole heap up front lengthens the start, so fast_start leaves it out.
    if (!spec.fast_start) args.emplace_back("-XX:+AlwaysPreTouch");
    return;
  }
  // With Zgc, Java 17 gets only UseZGC and Java 21 gets both flags; a java_major left at 0 falls
  // back to the G1 set.
  switch (spec.gc) {
    case GcKind::G1:
      args.insert(args.end(), g1.begin(), g1.end());
      break;
    case GcKind::Zgc:
      // ZGC arrived with Java 15; its generational mode with Java 21.
      if (spec.java_major < 15) {
        args.insert(args.end(), g1.begin(), g1.end());
      } else {
        args.emplace_back("-XX:+UseZGC");
        if (spec.java_major >= 21) args.emplace_back("-XX:+ZGenerational");
      }
      break;
    case GcKind::Parallel:
      args.emplace_back("-XX:+UseParallelGC");
      break;
  }
}

}  // namespace

std::string build_classpath(const LaunchSpec& spec) {
  Classpath cp;
  const auto& version = spec.version;
  if (const auto* profile = spec.loader_profile) {
    for (const auto& [key, path] : profile->library_entries) cp.add(key, path);
    if (profile->client_jar_override) {
      cp.add("", *profile->client_jar_override);
      // The text classpath_entries gives the client jar: the version document's own id.
      cp.seen_paths.insert(
          path_text(spec.paths.root() / "versions" / version.id / (version.id + ".jar")));
    }
  }
  for (const auto& e : versions::install::classpath_entries(version, spec.paths.root(), version.id))
    cp.add(e.key, e.path);
  std::string text;
  for (size_t i = 0; i < cp.list.size(); ++i) {
    if (i) text += ':';
    text += cp.list[i];
  }
  return text;
}

GameCommand build_command(const LaunchSpec& spec) {
  const auto& version = spec.version;
  const auto* profile = spec.loader_profile;
  std::vector<std::string> args;
  // A minimum above the maximum would stop the JVM at start: the maximum is used for both.
  args.push_back("-Xms" + std::to_string(std::min(spec.min_ram_mb, spec.max_ram_mb)) + "M");
  args.push_back("-Xmx" + std::to_string(spec.max_ram_mb) + "M");
  args.emplace_back("-XX:+UnlockExperimentalVMOptions");
  if (spec.fast_start) {
    args.emplace_back("-XX:TieredStopAtLevel=1");
    args.emplace_back("-Xshare:auto");
  }
  collector_args(spec, args);
  args.push_back("-Djava.library.path=" + path_text(spec.paths.natives()));
  if (profile)
    args.insert(args.end(), profile->extra_jvm_args.begin(), profile->extra_jvm_args.end());
  args.emplace_back("-cp");
  args.push_back(build_classpath(spec));
  args.push_back(profile ? profile->main_class : version.main_class);

  const TokenValues values = token_values(spec);
  if (version.arguments) {
    for (const auto& item : version.arguments->game)
      if (item.is_string()) args.push_back(substitute(item.s, values));
  } else if (version.minecraft_arguments) {
    for (auto& piece : text::split_white_space(substitute(*version.minecraft_arguments, values)))
      args.push_back(std::move(piece));
  }
  if (profile)
    args.insert(args.end(), profile->extra_game_args.begin(), profile->extra_game_args.end());
  if (spec.server) {
    args.emplace_back("--server");
    args.push_back(spec.server->host);
    args.emplace_back("--port");
    args.push_back(std::to_string(spec.server->port));
  }
  return GameCommand{spec.java, spec.game_dir, std::move(args)};
}

}  // namespace launch
