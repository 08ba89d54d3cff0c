#pragma once
// The Mojang version manifest (format v2): every game version with the URL and SHA-1 of its
// version JSON. It is fetched anew on every use, never cached.
#include <string>
#include <string_view>
#include <vector>

#include "config/endpoints.hpp"
#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/json_schema.hpp"
#include "core/result.hpp"
#include "platform/http/client.hpp"

namespace versions::manifest {

enum class VersionType { Release, Snapshot, OldBeta, OldAlpha };

// "release", "snapshot", "old_beta", "old_alpha".
std::string_view to_string(VersionType t);

}  // namespace versions::manifest

namespace json {
template <>
struct Reader<versions::manifest::VersionType> {
  static Result<versions::manifest::VersionType> read(const Value& v);
};
template <>
struct Writer<versions::manifest::VersionType> {
  static Out write(versions::manifest::VersionType t) {
    return Out(std::string(versions::manifest::to_string(t)));
  }
};
template <>
struct Describe<versions::manifest::VersionType> {
  static std::string type(Schema&);
};
}  // namespace json

namespace versions::manifest {

struct LatestVersions {
  std::string release;
  std::string snapshot;
  static auto json_fields() {
    return json::fields("struct LatestVersions", json::req("release", &LatestVersions::release),
                        json::req("snapshot", &LatestVersions::snapshot));
  }
};

struct VersionEntry {
  std::string id;
  VersionType type = VersionType::Release;
  std::string url;
  std::string time;  // empty when the manifest has none
  // "releaseTime", spelled as in the game's manifest unlike the keys around it; empty when the
  // manifest has none.
  std::string release_time;
  std::string sha1;

  // {"id", "type", "url", "time", "releaseTime", "sha1"}
  json::Out to_json() const { return json::write(*this); }
  // `time` and `releaseTime` may be absent (empty text), but null is a wrong type.
  static auto json_fields() {
    return json::fields("struct VersionEntry", json::req("id", &VersionEntry::id),
                        json::req("type", &VersionEntry::type),
                        json::req("url", &VersionEntry::url),
                        json::def("time", &VersionEntry::time, std::string()),
                        json::def("releaseTime", &VersionEntry::release_time, std::string()),
                        json::req("sha1", &VersionEntry::sha1));
  }
};

struct VersionManifest {
  LatestVersions latest;
  std::vector<VersionEntry> versions;
  static auto json_fields() {
    return json::fields("struct VersionManifest", json::req("latest", &VersionManifest::latest),
                        json::req("versions", &VersionManifest::versions));
  }
};

// The path of the manifest under the launcher-metadata base address.
inline constexpr std::string_view kManifestPath = "/mc/game/version_manifest_v2.json";

// GET <mojang_meta>/mc/game/version_manifest_v2.json. A refused status or a failed request is
// LauncherError::Http; a body that is not a manifest is LauncherError::Http "error decoding
// response body".
Result<VersionManifest> fetch_manifest(http::Client& client, const Endpoints& endpoints);

// The entries the version list offers, in document order: releases, and snapshots when asked for.
std::vector<VersionEntry> offered_versions(const VersionManifest& manifest, bool include_snapshots);

}  // namespace versions::manifest

namespace versions::install {

// The first manifest entry whose id equals `version_id` byte for byte, or
// LauncherError::VersionNotFound.
Result<manifest::VersionEntry> resolve_entry(http::Client& client, const Endpoints& endpoints,
                                             const std::string& version_id);

}  // namespace versions::install
