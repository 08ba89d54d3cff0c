#pragma once
// What an instance's mods folder holds, and the changes the page makes to it: switching a mod off
// and on, removing it, and installing a mod (with its Modrinth origin) or another resource.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "mods/meta.hpp"
#include "platform/http/client.hpp"

namespace mods {

// The instance's mods, with their origin from zarvi-meta.json, sorted by the lower-case title (or
// file name when there is none), stably. A missing mods folder lists as empty.
Result<std::vector<InstalledMod>> list(const Paths& paths,
                                       const safe::Parsed<safe::PlainName>& instance_id);

// The file names of `list`, in its order: all that the crash analysis needs of the mods.
Result<std::vector<std::string>> file_names(const Paths& paths,
                                            const safe::Parsed<safe::PlainName>& instance_id);

// Renames <f> to <f>.disabled (enabled = false) or back; a missing source is success without
// change, an existing target is replaced. The metadata is not touched.
Status set_enabled(const Paths& paths, const safe::Parsed<safe::PlainName>& instance_id,
                   const safe::Parsed<safe::FileName>& filename, bool enabled);

// Deletes <f> and <f>.disabled (those that exist), then drops the metadata entry of <f>.
Status remove(const Paths& paths, const safe::Parsed<safe::PlainName>& instance_id,
              const safe::Parsed<safe::FileName>& filename);

// Installs one mod file into an instance: the one function for every caller (the install_mod
// command, the crash repairs, the FPS and mega boosts).
//
// Checks the id and the file name first (InstanceNotFound, "invalid filename"), creates the mods
// folder, then always downloads `url` through the download engine into "<name>.jar.part" beside
// the target while hashing, compares with `sha1` when given (exactly, lower-case hex), and moves
// it over mods/<filename>. A refused status or a broken transfer is Http; a digest that differs
// is HashMismatch naming the target; the part file is gone and the old target untouched in both.
//
// With `meta`, the entry for <filename> is recorded in zarvi-meta.json, and then every other
// enabled mod file whose entry has the same project id is switched off (".disabled"), so that two
// versions of one mod never load together. That switch never replaces an existing ".disabled"
// file: a file it cannot switch off stays as it is, the log says why, and the install still
// succeeds. A disabled copy of <filename> itself stays as it is.
// Returns the new file's listing.
Result<InstalledMod> install(http::Client& client, const Paths& paths,
                             const safe::Parsed<safe::PlainName>& instance_id,
                             const std::string& url, const safe::Parsed<safe::FileName>& filename,
                             const std::optional<std::string>& sha1,
                             const std::optional<ModEntryMeta>& meta);

// Installs a shader pack, resource pack or other file into instances/<id>/<subdir>/<filename>
// (part file "<stem>.part"), with the same download and checks; no metadata. "invalid subdir"
// unless `subdir` is one plain component (checked after the file name). Returns the file name.
Result<std::string> install_resource(http::Client& client, const Paths& paths,
                                     const safe::Parsed<safe::PlainName>& instance_id,
                                     const safe::Parsed<safe::PlainName>& subdir,
                                     const std::string& url,
                                     const safe::Parsed<safe::FileName>& filename,
                                     const std::optional<std::string>& sha1);

// The mod part file for a target: the extension replaced by "jar.part" (sodium.jar ->
// sodium.jar.part, "x" -> "x.jar.part").
std::filesystem::path mod_part_path(const std::filesystem::path& target);

}  // namespace mods
