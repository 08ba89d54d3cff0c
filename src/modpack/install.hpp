#pragma once
// Installing a Modrinth modpack as a new instance.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/json_fields.hpp"
#include "core/result.hpp"
#include "instance/instance.hpp"
#include "launch/running_games.hpp"
#include "modpack/mrpack.hpp"
#include "paths/paths.hpp"
#include "platform/events.hpp"
#include "platform/fair_mutex.hpp"
#include "platform/http/client.hpp"

namespace modpack {

// What the page asks to install (the `args` of install_modpack). In the array form all six values
// are given, the two optional ones possibly null.
struct ModpackInstallRequest {
  std::string mrpack_url;
  std::string project_id;
  std::string version_id;
  std::string version_number;
  std::optional<std::string> name;
  std::optional<std::string> icon_url;
  // The pack file's SHA-1 from the catalogue; the downloaded archive must match it when given.
  // An extra key of the object form, not part of the array form.
  std::optional<std::string> sha1;
  static auto json_fields() {
    return json::fields("struct InstallModpackArgs",
                        json::req("mrpack_url", &ModpackInstallRequest::mrpack_url),
                        json::req("project_id", &ModpackInstallRequest::project_id),
                        json::req("version_id", &ModpackInstallRequest::version_id),
                        json::req("version_number", &ModpackInstallRequest::version_number),
                        json::opt_positional("name", &ModpackInstallRequest::name),
                        json::opt_positional("icon_url", &ModpackInstallRequest::icon_url),
                        json::object_only("sha1", &ModpackInstallRequest::sha1));
  }
};

// The loader a pack asks for: the first of "fabric-loader", "quilt-loader", "forge", "neoforge"
// present among the dependencies, else vanilla.
Loader loader_from_dependencies(const std::map<std::string, std::string>& dependencies);

// Whether override number j (0-based) of n is reported: every 16th from the first, and the last.
bool override_progress_due(uint64_t j, uint64_t n);

// Writes the override files under `dir` (an existing instance folder) in their order, as regular
// files over whatever is there, after the path rule; reports ("modpack-overrides", j + 1, n) for
// every 16th and the last. The first error ends it.
Status write_overrides(const std::filesystem::path& dir,
                       const std::vector<OverrideEntry>& overrides,
                       const events::ProgressFn& progress);

// Downloads the pack, reads it (on the blocking pool), creates the instance in `store` with the
// pack's game version and loader and saves the store once (the only time it locks the store),
// then fetches the listed client files one after another and writes the overrides over them.
// From before the instance appears until the end, its place in `games` is held like a running
// game's, so a launch or a delete of it is refused. Reports ("modpack-download", 0|1, 1),
// ("modpack-files", i + 1, files) and ("modpack-overrides", j + 1, n). The first error ends the
// install; what was done before it stays. Returns the new id.
Result<std::string> install_modpack(const events::ProgressFn& progress,
                                    const ModpackInstallRequest& request, http::Client& client,
                                    const Paths& paths, platform::FairMutex<InstanceStore>& store,
                                    platform::Shared<launch::RunningGames> games,
                                    const ModpackLimits& limits = {});

}  // namespace modpack
