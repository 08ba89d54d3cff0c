#pragma once
// The version JSON and the asset index, as the installation and the game launch read them.
//
// Both documents are read leniently (json::Record): unknown keys are skipped, optional fields are
// none when absent or null, every record may also be an array of its fields in the order below,
// and a duplicate key, a missing required key or a wrong type fails the whole document. Errors of
// a document end with " at line L column C". The records are only read, never written: the
// stored files are the bytes as downloaded.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace versions {

// Argument lists of newer versions; each item stays raw (a string, or Mojang's conditional form).
struct Arguments {
  std::vector<json::Value> game;
  std::vector<json::Value> jvm;
};

struct Download {
  std::string url;
  std::string sha1;
  uint64_t size = 0;
};

// Only the client jar; other downloads (server, mappings) are skipped.
struct Downloads {
  Download client;
};

struct Artifact {
  std::string path;  // relative to <root>/libraries, '/' separated
  std::string url;
  std::string sha1;
  uint64_t size = 0;
};

struct LibraryDownloads {
  std::optional<Artifact> artifact;
  std::optional<std::map<std::string, json::Value>> classifiers;  // never used
};

struct RuleOs {
  std::optional<std::string> name;
  std::optional<std::string> arch;
  std::optional<std::string> version;  // never evaluated
};

struct Rule {
  std::string action;
  std::optional<RuleOs> os;
};

struct Library {
  std::string name;  // Maven name group:artifact:version[:classifier]
  std::optional<LibraryDownloads> downloads;
  std::optional<std::vector<Rule>> rules;                     // none: always allowed; empty: never
  std::optional<std::map<std::string, json::Value>> natives;  // never used
};

struct AssetIndexRef {
  std::string id;  // names assets/indexes/<id>.json
  std::string url;
  std::string sha1;
  uint64_t size = 0;
  uint64_t total_size = 0;
};

struct JavaVersionRef {
  std::string component;
  uint32_t major_version = 0;
};

struct VersionMeta {
  std::string id;
  std::string main_class;
  std::optional<std::string> minecraft_arguments;
  std::optional<Arguments> arguments;
  Downloads downloads;
  std::vector<Library> libraries;
  AssetIndexRef asset_index;
  std::optional<std::string> assets;  // never used: the index is named by asset_index.id
  std::optional<JavaVersionRef> java_version;
  std::string type;
};

// The asset index: objects by name in byte order (a repeated name keeps its later value). The
// values stay raw until AssetObject::from_value converts them one by one.
struct AssetIndex {
  std::map<std::string, json::Value> objects;
};

struct AssetObject {
  std::string hash;
  uint64_t size = 0;

  // An object {"hash", "size"} or an array [hash, size]; errors carry no position.
  static Result<AssetObject> from_value(json::Value v);
};

// The documents from their complete bytes; errors are LauncherError::Json.
Result<VersionMeta> read_version_meta(std::string_view bytes);
Result<AssetIndex> read_asset_index(std::string_view bytes);

}  // namespace versions

namespace json {
#define ZARVI_VERSIONS_READER(T)                     \
  template <>                                        \
  struct Reader<versions::T> {                       \
    static Result<versions::T> read(const Value& v); \
  };
ZARVI_VERSIONS_READER(Arguments)
ZARVI_VERSIONS_READER(Download)
ZARVI_VERSIONS_READER(Downloads)
ZARVI_VERSIONS_READER(Artifact)
ZARVI_VERSIONS_READER(LibraryDownloads)
ZARVI_VERSIONS_READER(RuleOs)
ZARVI_VERSIONS_READER(Rule)
ZARVI_VERSIONS_READER(Library)
ZARVI_VERSIONS_READER(AssetIndexRef)
ZARVI_VERSIONS_READER(JavaVersionRef)
ZARVI_VERSIONS_READER(VersionMeta)
ZARVI_VERSIONS_READER(AssetIndex)
ZARVI_VERSIONS_READER(AssetObject)
#undef ZARVI_VERSIONS_READER
}  // namespace json
