#pragma once
// Mojang's Java runtime index and a runtime's manifest, as far as the launcher reads them. A
// value counts only when it has the type named here (json::Loose), so that the download names
// what is missing; a file's `downloads` and their `raw` are there whenever their keys are
// (json::Given).
#include <map>
#include <string>
#include <vector>

#include "core/json_fields.hpp"
#include "core/safe_path.hpp"
#include "java/runtime_index.hpp"

namespace java {

// The one platform whose runtimes are read.
inline constexpr const char* kRuntimePlatform = "linux";

// A document's or a file's address and SHA-1: a release's manifest, a file's raw download.
struct RuntimeDownload {
  json::Loose<std::string> url;
  json::Loose<std::string> sha1;

  static auto json_fields() {
    return json::fields("struct RuntimeDownload", json::loose("url", &RuntimeDownload::url),
                        json::loose("sha1", &RuntimeDownload::sha1));
  }
};

struct RuntimeRelease {
  json::Loose<RuntimeDownload> manifest;

  static auto json_fields() {
    return json::fields("struct RuntimeRelease",
                        json::loose("manifest", &RuntimeRelease::manifest));
  }
};

// The releases of one component; only the first one is used.
using RuntimeReleases = json::Loose<std::vector<json::Loose<RuntimeRelease>>>;

// The index: for the platform, the releases of each component by its name.
struct RuntimeIndex {
  json::Loose<std::map<std::string, RuntimeReleases>> platform;

  static auto json_fields() {
    return json::fields("struct RuntimeIndex",
                        json::loose(kRuntimePlatform, &RuntimeIndex::platform));
  }
};

struct FileDownloads {
  json::Given<RuntimeDownload> raw;

  static auto json_fields() {
    return json::fields("struct FileDownloads", json::given("raw", &FileDownloads::raw));
  }
};

// One entry of a manifest: a "directory", a "file" with its download, or a "link" to `target`.
struct RuntimeFile {
  json::Loose<std::string> type;
  json::Given<FileDownloads> downloads;
  json::Loose<bool> executable;
  json::Loose<safe::Parsed<safe::LinkTarget>> target;

  static auto json_fields() {
    return json::fields("struct RuntimeFile", json::loose("type", &RuntimeFile::type),
                        json::given("downloads", &RuntimeFile::downloads),
                        json::loose("executable", &RuntimeFile::executable),
                        json::loose("target", &RuntimeFile::target));
  }
};

// A runtime's manifest: its entries by path relative to the runtime directory, in ascending byte
// order of the paths, so a directory comes before what it holds. A path given twice keeps its
// later entry.
using RuntimeFiles = std::map<std::string, json::Loose<RuntimeFile>>;
struct RuntimeManifest {
  json::Loose<RuntimeFiles> files;

  static auto json_fields() {
    return json::fields("struct RuntimeManifest", json::loose("files", &RuntimeManifest::files));
  }
};

}  // namespace java
