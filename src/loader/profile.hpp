#pragma once
// What a mod loader adds to a vanilla launch, and its cache file in the loader's version
// directory.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "instance/loader_kind.hpp"
#include "paths/paths.hpp"

namespace loader {

struct LoaderProfile {
  std::string loader_version;
  std::string main_class;
  // (maven_ga key, library file under <root>/libraries), in class path order.
  std::vector<std::pair<std::string, std::filesystem::path>> library_entries;
  std::vector<std::string> extra_game_args;
  std::vector<std::string> extra_jvm_args;
  std::optional<std::filesystem::path> client_jar_override;

  bool operator==(const LoaderProfile&) const = default;

  // The file form: every key written, library entries as [key, path] pairs.
  json::Out to_json() const { return json::write(*this); }
  static auto json_fields() {
    return json::fields("struct LoaderProfile",
                        json::req("loader_version", &LoaderProfile::loader_version),
                        json::req("main_class", &LoaderProfile::main_class),
                        json::req("library_entries", &LoaderProfile::library_entries),
                        json::req("extra_game_args", &LoaderProfile::extra_game_args),
                        json::req("extra_jvm_args", &LoaderProfile::extra_jvm_args),
                        json::opt("client_jar_override", &LoaderProfile::client_jar_override));
  }
};

// The cache file of a loader for one game version, or none for vanilla:
// versions/<mc>-fabric/fabric-version.json, versions/<mc>-<loader>/loader-profile.json otherwise.
std::optional<std::filesystem::path> profile_cache_path(const Paths& paths, Loader loader,
                                                        const safe::PlainName& mc);

// Writes the profile pretty-printed (atomically). A path that is not valid UTF-8 cannot be
// written as a JSON string and fails as LauncherError::Json.
Status write_profile(const std::filesystem::path& file, const LoaderProfile& profile);
// Reads a cache file: LauncherError::Io when it cannot be read, Json when it does not parse.
Result<LoaderProfile> read_profile(const std::filesystem::path& file);

}  // namespace loader
