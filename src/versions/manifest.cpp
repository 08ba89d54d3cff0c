/*
 * Fetches the list of published game versions, then either filters it for display or searches it
 * for one id. Each call requests the list again, as nothing is kept between calls. Reading,
 * printing and describing a version type all go through one name table.
 */
#include "versions/manifest.hpp"

namespace versions::manifest {

namespace {
// The position of a name is the numeric value of its VersionType: "snapshot" at index 1 is read as
// value 1 and printed from it. Reorder the table and the enum only together.
const std::vector<std::string_view> kTypeNames = {"release", "snapshot", "old_beta", "old_alpha"};
}  // namespace

std::string_view to_string(VersionType t) {
  return kTypeNames[static_cast<size_t>(t)];
}

Result<VersionManifest> fetch_manifest(http::Client& client, const Endpoints& endpoints) {
  auto response = TRY(client.get(endpoints.mojang_meta + std::string(kManifestPath)));
  TRY_VOID(response.error_for_status());
  return response.json<VersionManifest>();
}

// Keeps the manifest's order. Old beta and old alpha entries are left out whatever the flag says.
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
  // The id must match exactly. The entry can be moved out because the manifest is local to this
  // call.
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

std::string Describe<VersionType>::type(Schema&) {
  return Schema::choice(versions::manifest::kTypeNames);
}

}  // namespace json
