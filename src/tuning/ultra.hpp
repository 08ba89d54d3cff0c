#pragma once
// The ultra boost's file work and its revert: the boost values in options.txt and the fixed
// Sodium settings, and back to the game's defaults.
#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/result.hpp"
#include "paths/paths.hpp"

namespace tuning {

struct UltraBoostResult {
  bool options_written = false;
  bool sodium_written = false;
  bool gpu_registry_set = false;  // the launcher never sets a GPU hint
  bool aikar_enabled = false;     // the aikar_flags setting after the boost: always switched off
  json::Out to_json() const { return json::write(*this); }

  static auto json_fields() {
    return json::fields("struct UltraBoostResult",
                        json::req("options_written", &UltraBoostResult::options_written),
                        json::req("sodium_written", &UltraBoostResult::sodium_written),
                        json::req("gpu_registry_set", &UltraBoostResult::gpu_registry_set),
                        json::req("aikar_enabled", &UltraBoostResult::aikar_enabled));
  }
};

struct RevertResult {
  bool sodium_deleted = false;
  bool options_reset = false;
  bool gpu_registry_removed = false;  // never
  json::Out to_json() const { return json::write(*this); }

  static auto json_fields() {
    return json::fields("struct RevertResult",
                        json::req("sodium_deleted", &RevertResult::sodium_deleted),
                        json::req("options_reset", &RevertResult::options_reset),
                        json::req("gpu_registry_removed", &RevertResult::gpu_registry_removed));
  }
};

// Creates the instance folder, writes the boost values into options.txt (an empty text when it is
// absent) and config/sodium-options.json. The first failure ends it (LauncherError::Io).
Result<UltraBoostResult> apply_ultra_boost(const Paths& paths, const safe::PlainName& id);

// Deletes config/sodium-options.json when present and writes the defaults into an existing
// options.txt; creates nothing. The first failure ends it (LauncherError::Io).
Result<RevertResult> revert_ultra_boost(const Paths& paths, const safe::PlainName& id);

}  // namespace tuning
