#pragma once
// Version texts of releases: their numeric parts and which of two is newer.
#include <cstdint>
#include <string_view>
#include <vector>

namespace updater {

// The parts of a version text split at ".": each part that is an optional "+" and one or more
// ASCII digits with a value of at most 2^32 - 1; every other part is left out (not counted as 0).
std::vector<uint32_t> version_parts(std::string_view text);

// True when a names a newer version than b: the parts compared one by one, a missing part counts
// as 0, so 1.0 and 1.0.0 are equal.
bool version_gt(std::string_view a, std::string_view b);

}  // namespace updater
