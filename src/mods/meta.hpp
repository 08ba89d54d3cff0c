#pragma once
// An instance's mods folder and its metadata file zarvi-meta.json.
//
// A mod is a file in instances/<id>/mods: enabled when its name ends in ".jar", disabled when the
// same name carries ".disabled" as well. The name without ".disabled" is the mod's file name
// everywhere (the key of its metadata entry, the listing, the commands).
//
// zarvi-meta.json maps a mod's file name to its Modrinth origin. It is written atomically, and
// every change goes through update_meta, which lets one writer at a time change one instance's
// file (process-wide): two installs, an install and a removal, or a tuning command never lose
// each other's entries.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/json_schema.hpp"
#include "core/result.hpp"
#include "core/safe_path.hpp"
#include "paths/paths.hpp"

namespace mods {

// The Modrinth origin of one mod file.
struct ModEntryMeta {
  std::string project_id;
  std::string version_id;
  std::string version_number;
  std::optional<std::string> project_title;
  std::optional<std::string> icon_url;

  bool operator==(const ModEntryMeta&) const = default;
  json::Out to_json() const { return json::write(*this); }

  static auto json_fields() {
    return json::fields("struct ModEntryMeta", json::req("project_id", &ModEntryMeta::project_id),
                        json::req("version_id", &ModEntryMeta::version_id),
                        json::req("version_number", &ModEntryMeta::version_number),
                        json::opt("project_title", &ModEntryMeta::project_title),
                        json::opt("icon_url", &ModEntryMeta::icon_url));
  }
};

// The whole of zarvi-meta.json: file name (the enabled name) to origin.
struct InstanceMeta {
  std::map<std::string, ModEntryMeta> mods;

  bool operator==(const InstanceMeta&) const = default;
  json::Out to_json() const { return json::write(*this); }

  // Absent "mods": no entries.
  static auto json_fields() {
    return json::fields("struct InstanceMeta", json::def("mods", &InstanceMeta::mods,
                                                         std::map<std::string, ModEntryMeta>{}));
  }
};

// One mod as the page lists it.
struct InstalledMod {
  std::string filename;
  uint64_t size = 0;
  bool enabled = true;
  std::optional<ModEntryMeta> meta;

  json::Out to_json() const;
};

}  // namespace mods

namespace json {
// A mod is written by hand: its origin's fields stand beside its own, null without an origin.
template <>
struct Writer<mods::InstalledMod> {
  static Out write(const mods::InstalledMod& m) { return m.to_json(); }
};
template <>
struct Describe<mods::InstalledMod> {
  static std::string type(Schema& s);
};
}  // namespace json

namespace mods {

// instances/<id>/mods and instances/<id>/zarvi-meta.json.
std::filesystem::path mods_dir(const Paths& paths, const safe::PlainName& instance_id);
std::filesystem::path meta_path(const Paths& paths, const safe::PlainName& instance_id);

// The one rule for a file name from the page or from Modrinth: the name, or "invalid filename"
// for an empty name, "..", or a name holding "/", "\" or a NUL byte (a lone "." passes).
Result<safe::FileName> safe_name(const safe::Parsed<safe::FileName>& name);
// The instance id as the instance's folder name, or InstanceNotFound with the id.
Result<safe::PlainName> check_instance_id(const safe::Parsed<safe::PlainName>& instance_id);

// The metadata, empty when the file is missing, unreadable (also when it is no regular file or
// larger than 64 MiB) or invalid. An invalid file is first copied aside as
// "zarvi-meta.json.corrupt-<time>". Never fails.
InstanceMeta read_meta(const Paths& paths, const safe::PlainName& instance_id);
// Writes the whole file atomically (pretty JSON, two spaces, no final newline). Call it only
// inside update_meta, or when no other writer can run.
Status write_meta(const Paths& paths, const safe::PlainName& instance_id, const InstanceMeta& meta);
// Reads the metadata, lets `change` edit it and writes it back, while holding the instance's
// writer lock. `change` returning an error writes nothing and returns that error. Other work that
// must not overlap with a metadata change (switching off the older files of a project) can run
// inside `change`.
Status update_meta(const Paths& paths, const safe::PlainName& instance_id,
                   const std::function<Status(InstanceMeta&)>& change);

// Parsing and rendering of the file's text (exposed for the tests).
Result<InstanceMeta> parse_meta(std::string_view text);
std::string render_meta(const InstanceMeta& meta);

}  // namespace mods
