#pragma once
// Modrinth modpack archives (.mrpack): a ZIP file holding "modrinth.index.json" and the folder
// "overrides/". Read from memory with libarchive, entry by entry; nothing is extracted here.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/result.hpp"
#include "core/safe_path.hpp"

namespace modpack {

struct ModpackHashes {
  std::string sha1;
  std::optional<std::string> sha512;

  static auto json_fields() {
    return json::fields("struct ModpackHashes", json::req("sha1", &ModpackHashes::sha1),
                        json::opt("sha512", &ModpackHashes::sha512));
  }
};

struct ModpackEnv {
  std::optional<std::string> client;
  std::optional<std::string> server;

  static auto json_fields() {
    return json::fields("struct ModpackEnv", json::opt("client", &ModpackEnv::client),
                        json::opt("server", &ModpackEnv::server));
  }
};

struct ModpackFile {
  safe::Parsed<safe::PackPath> path;  // its rule's outcome comes when the file's turn comes
  ModpackHashes hashes;
  std::vector<std::string> downloads;
  // Read, never used. The key is exactly "file_size", on purpose: the format's own "fileSize" is
  // not read, and like any key not listed it is skipped.
  std::optional<uint64_t> file_size;
  std::optional<ModpackEnv> env;

  static auto json_fields() {
    return json::fields(
        "struct ModpackFile", json::req("path", &ModpackFile::path),
        json::req("hashes", &ModpackFile::hashes), json::req("downloads", &ModpackFile::downloads),
        json::opt("file_size", &ModpackFile::file_size), json::opt("env", &ModpackFile::env));
  }
};

struct ModpackIndex {
  uint32_t format_version = 0;
  std::string version_id;
  std::string name;
  std::optional<std::string> summary;
  std::vector<ModpackFile> files;
  // Game version ("minecraft") and loader keys; a key given twice is an error.
  std::map<std::string, std::string> dependencies;
};

// One file of the archive's override folder: its path after "overrides/" and its bytes.
struct OverrideEntry {
  safe::Parsed<safe::PackPath> path;
  std::string contents;
};

struct Mrpack {
  ModpackIndex index;
  std::vector<OverrideEntry> overrides;  // in archive order
};

// What a pack may cost in memory. A zip bomb meets these before it meets the heap.
struct ModpackLimits {
  uint64_t archive = 2ull << 30;    // the downloaded body: "mrpack: archive too large"
  uint64_t overrides = 1ull << 30;  // all override bytes: "mrpack: overrides too large"
  uint64_t index = 64ull << 20;     // modrinth.index.json: "mrpack: index too large"
};

// Reads the index and the override files. Errors: Zip (not a ZIP, an archive that is not whole,
// an entry that cannot be opened), Io (an entry that cannot be read), "mrpack: missing
// modrinth.index.json", Json (an index that is not of the shape above), "unsafe path: <path>"
// with the path after "overrides/" (an override that is not a regular file, or whose stored name
// holds a backslash or NUL byte), and the limits above. The last index entry of that name wins;
// folder entries and everything outside "overrides/" are skipped.
Result<Mrpack> read_mrpack(std::string_view bytes, const ModpackLimits& limits = {});

// A pack path made only of plain components ("mods/a.jar", also "mods//a.jar" and "mods/./a.jar",
// kept unchanged; see safe::PackPath), or "unsafe path: <path>": empty, absolute, a leading "."
// component, any ".." component, a backslash or a NUL byte.
Result<safe::PackPath> sanitize_relative_path(const safe::Parsed<safe::PackPath>& path);

}  // namespace modpack

namespace json {
// Read by hand: the dependencies refuse a key given twice, which a plain map does not.
template <>
struct Reader<modpack::ModpackIndex> {
  static Result<modpack::ModpackIndex> read(const Value& v);
};
}  // namespace json
