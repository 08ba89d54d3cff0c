#pragma once
// The PvP boost: the mods that a fixed list of name fragments identifies are switched off by
// appending ".disabled" to their file names, and back on by removing it.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/result.hpp"
#include "paths/paths.hpp"

namespace tuning {

// Lower-case fragments; a mod matches when its lower-cased file name contains one of them.
extern const std::array<std::string_view, 16> kPvpBoostFragments;

struct PvpBoostResult {
  std::vector<std::string> disabled;  // old names of the mods switched off, in listing order
  std::vector<std::string> enabled;   // new names of the mods switched back on
  json::Out to_json() const { return json::write(*this); }

  static auto json_fields() {
    return json::fields("struct PvpBoostResult", json::req("disabled", &PvpBoostResult::disabled),
                        json::req("enabled", &PvpBoostResult::enabled));
  }
};

// True when the lower-cased name contains a fragment.
bool pvp_matches(std::string_view lowered_name);

// Creates instances/<id>/mods when missing and renames every matching entry: enable true turns
// "x.jar" (any case of the extension) into "x.jar.disabled", false turns "x.jar.disabled" back
// into "x.jar". A rename onto an existing name is never done: it fails like any failed rename.
// The first failed rename or listing error ends it with LauncherError::Io; renames already done
// stay.
Result<PvpBoostResult> apply_pvp_boost(const Paths& paths, const safe::PlainName& id, bool enable);

}  // namespace tuning
