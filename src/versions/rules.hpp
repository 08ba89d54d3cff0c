#pragma once
// Which libraries of a version count on this machine (Linux on x86-64, fixed) and how they appear
// on the game's class path. Pure functions: no file or network access.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "versions/model.hpp"

namespace versions::install {

// Evaluates the library's rules: no rules allows, an empty list disallows; otherwise the last rule
// whose os applies (name none or "linux", arch none or "x86_64") decides, and "allow" allows.
bool library_allowed(const Library& library);

// The library key of a Maven name: group:artifact, plus :classifier when the name has four or
// more parts; a name without ':' is its own key.
std::string maven_ga(std::string_view name);

struct ClasspathEntry {
  std::string key;  // maven_ga of the library; empty for the client jar
  std::filesystem::path path;
};

// The allowed libraries that have an artifact, in document order, as (key,
// <root>/libraries/<path>), then the client jar ("", <root>/versions/<id>/<id>.jar). Nothing is
// de-duplicated or checked on disk.
std::vector<ClasspathEntry> classpath_entries(const VersionMeta& meta,
                                              const std::filesystem::path& root,
                                              std::string_view version_id);

}  // namespace versions::install
