#pragma once
// Maven coordinates: where a library lives in a repository and under <root>/libraries.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/safe_path.hpp"

namespace loader {

struct MavenLocation {
  safe::RelPath path;  // relative to the repository root and to <root>/libraries
  std::string url;     // the download address
};

// group:artifact:version[:classifier] to its repository path and address under `base` (the
// given base when there is one, an empty one included, else `default_repo`; trailing '/' of the
// base removed). Fewer than three parts, or a path that is absolute or not plain:
// "bad maven coords: <coords>".
Result<MavenLocation> maven_location(std::string_view coords,
                                     const std::optional<std::string>& base,
                                     std::string_view default_repo);

// The text items of a list of JSON values, in order.
std::vector<std::string> flatten_string_args(const std::vector<json::Value>& items);

}  // namespace loader

namespace loader::modded {

// group:artifact:version[:classifier[:extension]][@extension] to its repository path; a text with
// fewer than three parts is returned unchanged.
std::string maven_coords_to_path(std::string_view coords);

// The file under `libraries` that a coordinate names (a text of fewer than three parts names the
// file of that name), when its path stays inside: a path that is not plain relative is "bad maven
// coords: <coords>".
Result<std::filesystem::path> library_file(const std::filesystem::path& libraries,
                                           std::string_view coords);

}  // namespace loader::modded
