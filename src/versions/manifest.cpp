#include "versions/manifest.hpp"

namespace versions::manifest {

namespace {
const std::vector<std::string_view> kTypeNames = {"release", "snapshot", "old_beta", "old_alpha"};
}  // namespace

std::string_view to_string(VersionType t) {
  return kTypeNames[static_cast<size_t>(t)];
}

json::Out VersionEntry::to_json() const {
  json::Out o = json::Out::object();
  o["id"] = id;
  o["type"] = std::string(to_string(type));
  o["url"] = url;
  o["time"] = time;
  o["releaseTime"] = release_time;
  o["sha1"] = sha1;
  return o;
}

Result<VersionManifest> fetch_manifest(http::Client& client, const Endpoints& endpoints) {
  auto response = TRY(client.get(endpoints.mojang_meta + std::string(kManifestPath)));
  TRY_VOID(response.error_for_status());
  return response.json<VersionManifest>();
}

std::vector<VersionEntry> offered_versions(const VersionManifest& manifest,
                                           bool include_snapshots) {
  std::vector<VersionEntry> out;
  for (const auto& e : manifest.versions)
    if (e.type == VersionType::Release || (include_snapshots && e.type == VersionType::Snapshot))
      out.push_back(e);
  return out;
}

}  // namespace versions::manifest

namespace versions::install {

Result<manifest::VersionEntry> resolve_entry(http::Client& client, const Endpoints& endpoints,
                                             const std::string& version_id) {
  auto m = TRY(manifest::fetch_manifest(client, endpoints));
  for (auto& e : m.versions)
    if (e.id == version_id) return std::move(e);
  return LauncherError::version_not_found(version_id);
}

}  // namespace versions::install

namespace json {

using namespace versions::manifest;

Result<VersionType> Reader<VersionType>::read(const Value& v) {
  return static_cast<VersionType>(TRY(read_variant(v, versions::manifest::kTypeNames)));
}

Result<LatestVersions> Reader<LatestVersions>::read(const Value& v) {
  LatestVersions l;
  Record r(v, "struct LatestVersions", 2);
  r.req("release", l.release).req("snapshot", l.snapshot);
  TRY_VOID(r.done());
  return l;
}

// `time` and `releaseTime` may be absent (empty text), but null is a wrong type.
Result<VersionEntry> Reader<VersionEntry>::read(const Value& v) {
  VersionEntry e;
  Record r(v, "struct VersionEntry", 6);
  r.req("id", e.id)
      .req("type", e.type)
      .req("url", e.url)
      .def("time", e.time, std::string())
      .def("releaseTime", e.release_time, std::string())
      .req("sha1", e.sha1);
  TRY_VOID(r.done());
  return e;
}

Result<VersionManifest> Reader<VersionManifest>::read(const Value& v) {
  VersionManifest m;
  Record r(v, "struct VersionManifest", 2);
  r.req("latest", m.latest).req("versions", m.versions);
  TRY_VOID(r.done());
  return m;
}

}  // namespace json
