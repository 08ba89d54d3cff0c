#pragma once
// The version JSON and the asset index, as the installation and the game launch read them.
//
// Both documents are read leniently (json::Record): unknown keys are skipped, optional fields are
// none when absent or null, every record may also be an array of its fields in the order below,
// and a duplicate key, a missing required key or a wrong type fails the whole document. Errors of
// a document end with " at line L column C". The records are only read, never written: the
// stored files are the bytes as downloaded. Each record lists its fields once (json_fields).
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

namespace versions {

// Argument lists of newer versions; each item stays raw (a string, or Mojang's conditional form).
struct Arguments {
  std::vector<json::Value> game;
  std::vector<json::Value> jvm;
  static auto json_fields() {
    return json::fields("struct Arguments",
                        json::def("game", &Arguments::game, std::vector<json::Value>{}),
                        json::def("jvm", &Arguments::jvm, std::vector<json::Value>{}));
  }
};

struct Download {
  std::string url;
  std::string sha1;
  uint64_t size = 0;
  static auto json_fields() {
    return json::fields("struct Download", json::req("url", &Download::url),
                        json::req("sha1", &Download::sha1), json::req("size", &Download::size));
  }
};

// Only the client jar; other downloads (server, mappings) are skipped.
struct Downloads {
  Download client;
  static auto json_fields() {
    return json::fields("struct Downloads", json::req("client", &Downloads::client));
  }
};

struct Artifact {
  safe::Parsed<safe::RelPath> path;  // relative to <root>/libraries, '/' separated
  std::string url;
  std::string sha1;
  uint64_t size = 0;
  static auto json_fields() {
    return json::fields("struct Artifact", json::req("path", &Artifact::path),
                        json::req("url", &Artifact::url), json::req("sha1", &Artifact::sha1),
                        json::req("size", &Artifact::size));
  }
};

struct LibraryDownloads {
  std::optional<Artifact> artifact;
  std::optional<std::map<std::string, json::Value>> classifiers;  // never used
  static auto json_fields() {
    return json::fields("struct LibraryDownloads",
                        json::opt("artifact", &LibraryDownloads::artifact),
                        json::opt("classifiers", &LibraryDownloads::classifiers));
  }
};

struct RuleOs {
  std::optional<std::string> name;
  std::optional<std::string> arch;
  std::optional<std::string> version;  // never evaluated
  static auto json_fields() {
    return json::fields("struct RuleOs", json::opt("name", &RuleOs::name),
                        json::opt("arch", &RuleOs::arch), json::opt("version", &RuleOs::version));
  }
};

struct Rule {
  std::string action;
  std::optional<RuleOs> os;
  static auto json_fields() {
    return json::fields("struct Rule", json::req("action", &Rule::action),
                        json::opt("os", &Rule::os));
  }
};

struct Library {
  std::string name;  // Maven name group:artifact:version[:classifier]
  std::optional<LibraryDownloads> downloads;
  std::optional<std::vector<Rule>> rules;                     // none: always allowed; empty: never
  std::optional<std::map<std::string, json::Value>> natives;  // never used
  static auto json_fields() {
    return json::fields("struct Library", json::req("name", &Library::name),
                        json::opt("downloads", &Library::downloads),
                        json::opt("rules", &Library::rules),
                        json::opt("natives", &Library::natives));
  }
};

struct AssetIndexRef {
  safe::Parsed<safe::PlainName> id;  // names assets/indexes/<id>.json
  std::string url;
  std::string sha1;
  uint64_t size = 0;
  uint64_t total_size = 0;
  static auto json_fields() {
    return json::fields("struct AssetIndexRef", json::req("id", &AssetIndexRef::id),
                        json::req("url", &AssetIndexRef::url),
                        json::req("sha1", &AssetIndexRef::sha1),
                        json::req("size", &AssetIndexRef::size),
                        json::req("totalSize", &AssetIndexRef::total_size));
  }
};

struct JavaVersionRef {
  std::string component;
  uint32_t major_version = 0;
  static auto json_fields() {
    return json::fields("struct JavaVersionRef", json::req("component", &JavaVersionRef::component),
                        json::req("majorVersion", &JavaVersionRef::major_version));
  }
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
  static auto json_fields() {
    return json::fields("struct VersionMeta", json::req("id", &VersionMeta::id),
                        json::req("mainClass", &VersionMeta::main_class),
                        json::opt("minecraftArguments", &VersionMeta::minecraft_arguments),
                        json::opt("arguments", &VersionMeta::arguments),
                        json::req("downloads", &VersionMeta::downloads),
                        json::req("libraries", &VersionMeta::libraries),
                        json::req("assetIndex", &VersionMeta::asset_index),
                        json::opt("assets", &VersionMeta::assets),
                        json::opt("javaVersion", &VersionMeta::java_version),
                        json::req("type", &VersionMeta::type));
  }
};

// The asset index: objects by name in byte order (a repeated name keeps its later value). The
// values stay raw until AssetObject::from_value converts them one by one.
struct AssetIndex {
  std::map<std::string, json::Value> objects;
  static auto json_fields() {
    return json::fields("struct AssetIndex", json::req("objects", &AssetIndex::objects));
  }
};

struct AssetObject {
  std::string hash;
  uint64_t size = 0;

  // An object {"hash", "size"} or an array [hash, size]; errors carry no position.
  static Result<AssetObject> from_value(json::Value v);
  static auto json_fields() {
    return json::fields("struct AssetObject", json::req("hash", &AssetObject::hash),
                        json::req("size", &AssetObject::size));
  }
};

// The documents from their complete bytes; errors are LauncherError::Json.
Result<VersionMeta> read_version_meta(std::string_view bytes);
Result<AssetIndex> read_asset_index(std::string_view bytes);

}  // namespace versions
