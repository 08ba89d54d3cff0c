#pragma once
// An instance's resource packs: the ZIP files in instances/<id>/resourcepacks, switched off by
// appending ".disabled" to the name.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/result.hpp"
#include "paths/paths.hpp"

namespace tuning {

struct ResourcePackInfo {
  std::string filename;  // without any ".disabled"
  bool enabled = false;
  uint64_t size = 0;
  json::Out to_json() const { return json::write(*this); }

  static auto json_fields() {
    return json::fields("struct ResourcePackInfo",
                        json::req("filename", &ResourcePackInfo::filename),
                        json::req("enabled", &ResourcePackInfo::enabled),
                        json::req("size", &ResourcePackInfo::size));
  }
};

// The rule of mods::safe_name: the name, or "invalid filename" (LauncherError::Other) for an empty
// name, "..", or one holding "/", "\" or a NUL byte; touches no file.
Result<safe::FileName> safe_name(const safe::Parsed<safe::FileName>& name);

// Every regular ".zip" file (enabled) and ".zip" followed by one or more ".disabled" (disabled),
// names that are not UTF-8 left out, sorted stably by the lower-cased name. A folder whose status
// cannot be read gives an empty list; a listing or status error gives LauncherError::Io.
Result<std::vector<ResourcePackInfo>> list_resourcepacks(const Paths& paths,
                                                         const safe::PlainName& id);

// Renames resourcepacks/<name>.disabled to <name> (enabled) or the other way, when the source
// exists; an existing target is never replaced (LauncherError::Io, like any failed rename).
Status set_resourcepack_enabled(const Paths& paths, const safe::PlainName& id,
                                const safe::Parsed<safe::FileName>& filename, bool enabled);

// Appends ".disabled" to every entry named "*.zip"; answers how many renames succeeded (failed
// ones, an existing target included, are skipped).
Result<uint32_t> disable_all_resourcepacks(const Paths& paths, const safe::PlainName& id);

}  // namespace tuning
