#pragma once
// The ultra boost's file work and its revert: the boost values in options.txt and the fixed
// Sodium settings, and back to the game's defaults.
#include "core/json.hpp"
#include "core/result.hpp"
#include "paths/paths.hpp"

namespace tuning {

struct UltraBoostResult {
  bool options_written = false;
  bool sodium_written = false;
  bool gpu_registry_set = false;  // the launcher never sets a GPU hint
  bool aikar_enabled = false;     // the aikar_flags setting after the boost: always switched off
  json::Out to_json() const;
};

struct RevertResult {
  bool sodium_deleted = false;
  bool options_reset = false;
  bool gpu_registry_removed = false;  // never
  json::Out to_json() const;
};

// Creates the instance folder, writes the boost values into options.txt (an empty text when it is
// absent) and config/sodium-options.json. The first failure ends it (LauncherError::Io). The id
// must already be a plain path component.
Result<UltraBoostResult> apply_ultra_boost(const Paths& paths, const std::string& id);

// Deletes config/sodium-options.json when present and writes the defaults into an existing
// options.txt; creates nothing. The first failure ends it (LauncherError::Io).
Result<RevertResult> revert_ultra_boost(const Paths& paths, const std::string& id);

}  // namespace tuning
