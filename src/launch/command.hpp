#pragma once
// The game's command line: JVM options, class path and main class, then the game arguments.
// Pure: it reads only the records it is given.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "auth/account.hpp"
#include "launch/join_server.hpp"
#include "loader/profile.hpp"
#include "paths/paths.hpp"
#include "settings/settings.hpp"
#include "versions/model.hpp"

namespace launch {

// What the command line is made of. The records it always needs are references; they must
// outlive the LaunchSpec.
struct LaunchSpec {
  LaunchSpec(const Paths& paths, const versions::VersionMeta& version,
             const auth::ms::Account& account, const std::filesystem::path& java)
      : paths(paths), version(version), account(account), java(java) {}

  const Paths& paths;
  const versions::VersionMeta& version;
  const auth::ms::Account& account;
  const std::filesystem::path& java;
  std::filesystem::path game_dir;
  uint32_t java_major = 0;  // picks the collector flags the runtime understands
  const loader::LoaderProfile* loader_profile = nullptr;  // none for vanilla
  const JoinServer* server = nullptr;                     // none: no direct join
  uint32_t min_ram_mb = 0;
  uint32_t max_ram_mb = 0;
  uint32_t width = 1280;
  uint32_t height = 720;
  bool aikar_flags = false;
  bool fast_start = false;
  GcKind gc = GcKind::G1;
  std::string client_id;  // the sign-in client identifier, for ${clientid}
};

// What to start: the program with its arguments, in the game directory, both outputs piped.
struct GameCommand {
  std::filesystem::path program;
  std::filesystem::path cwd;
  std::vector<std::string> args;
};

GameCommand build_command(const LaunchSpec& spec);

// The class path text: loader libraries, the override jar, then the version's own entries, each
// key and each path only once.
std::string build_classpath(const LaunchSpec& spec);

// The documentation page of the published G1 flag set, passed as -Dusing.aikars.flags=.
inline constexpr const char* kAikarFlagsUrl = "https://mcflags.emc.gs";

}  // namespace launch
