/*
 * Turns a parsed version document into class path entries. classpath_entries walks the libraries,
 * asks library_allowed about each one, which tests its rules through rule_applies, and labels
 * those that remain with maven_ga. The functions share nothing but constants and keep no state
 * between calls.
 */
#include "versions/rules.hpp"

namespace versions::install {

namespace {

constexpr std::string_view kOs = "linux";
constexpr std::string_view kArch = "x86_64";
constexpr std::string_view kAllow = "allow";

bool rule_applies(const Rule& rule) {
  if (!rule.os) return true;
  const RuleOs& os = *rule.os;
  return (!os.name || *os.name == kOs) && (!os.arch || *os.arch == kArch);
}

}  // namespace

bool library_allowed(const Library& library) {
  if (!library.rules) return true;
  bool allowed = false;
  // No early exit, since a later rule that applies overrides an earlier one. An "allow" without os
  // followed by a "disallow" for os name "osx" leaves the library allowed, because the second rule
  // is passed over.
  for (const Rule& rule : *library.rules)
    if (rule_applies(rule)) allowed = rule.action == kAllow;
  return allowed;
}

std::string maven_ga(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t colon = name.find(':', start);
    if (colon == std::string_view::npos) {
      parts.push_back(name.substr(start));
      break;
    }
    parts.push_back(name.substr(start, colon - start));
    start = colon + 1;
  }
  // From here parts[1] exists, though it may be empty. "a:b:1" gives "a:b" and "a:b:1:c" gives
  // "a:b:c": the version is left out.
  if (parts.size() == 1) return std::string(name);
  std::string key = std::string(parts[0]) + ":" + std::string(parts[1]);
  if (parts.size() >= 4) key += ":" + std::string(parts[3]);
  return key;
}

std::vector<ClasspathEntry> classpath_entries(const VersionMeta& meta,
                                              const std::filesystem::path& root,
                                              std::string_view version_id) {
  std::vector<ClasspathEntry> out;
  for (const Library& lib : meta.libraries) {
    if (!library_allowed(lib)) continue;
    if (!lib.downloads || !lib.downloads->artifact) continue;
    out.push_back({maven_ga(lib.name), root / "libraries" / lib.downloads->artifact->path.text()});
  }
  std::string id(version_id);
  out.push_back({"", root / "versions" / id / (id + ".jar")});
  return out;
}

}  // namespace versions::install
