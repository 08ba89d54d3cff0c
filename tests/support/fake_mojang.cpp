/*
 * Builds a whole download tree for one version in the constructor and registers it on a
 * FixtureServer that the object owns. Work runs from the leaves to the root: files go in first,
 * because the version JSON quotes the URL, SHA-1 and size that add_file returns, and the manifest
 * then quotes those of the version JSON. The overrides for library paths, library digest and asset
 * hash change only what the documents publish, not the bytes or routes served. A test can
 * therefore compare library_paths with library_routes, or file_requests() with the routes.
 */
#include "support/fake_mojang.hpp"

#include <cstdio>

#include "core/sha1.hpp"

namespace testing_support {

FakeMojang::FakeMojang(const MojangLayout& l) : layout(l), srv(std::make_unique<FixtureServer>()) {
  endpoints.mojang_meta = srv->url("/meta");
  endpoints.mojang_assets = srv->url("/assets");
  endpoints.mojang_libraries = srv->url("/libraries");
  const MojangLayout& s = layout;
  auto client = srv->add_file("/client.jar",
                              s.client_jar.empty() ? "client jar bytes of " + s.id : s.client_jar);
  nlohmann::ordered_json libs = nlohmann::ordered_json::array();
  for (int i = 0; i < s.libraries; ++i) {
    std::string path =
        "com/example/lib" + std::to_string(i) + "/1/lib" + std::to_string(i) + "-1.jar";
    // Registered under the generated path before any override, so the published url keeps working
    // whatever the artifact path says.
    auto f = srv->add_file("/libraries/" + path, "library " + std::to_string(i));
    library_routes.push_back("/libraries/" + path);
    if (i == 0 && !s.library_path_override.empty()) path = s.library_path_override;
    // Runs after library_path_override and so wins for the first library: with the override
    // "a.jar" and library_paths_given {"b.jar"}, "b.jar" is published.
    if (i < static_cast<int>(s.library_paths_given.size())) path = s.library_paths_given[i];
    std::string sha1 = (i == 0 && !s.wrong_library_sha1.empty()) ? s.wrong_library_sha1 : f.sha1;
    library_paths.push_back(path);
    libs.push_back(
        {{"name", "com.example:lib" + std::to_string(i) + ":1"},
         {"downloads",
          {{"artifact", {{"path", path}, {"url", f.url}, {"sha1", sha1}, {"size", f.size}}}}}});
    // Only the JSON gets the second entry; library_paths and library_routes still hold one element
    // per generated library.
    if (i == 0 && s.shared_library) libs.push_back(libs.back());
  }
  for (int i = 0; i < s.without_artifact; ++i)
    libs.push_back({{"name", "com.example:bare" + std::to_string(i) + ":1"}});
  // No route is added for /mac.jar, so a client that ignores the rule gets a 404 and the attempt
  // shows in file_requests().
  for (int i = 0; i < s.disallowed; ++i)
    libs.push_back(
        {{"name", "com.example:mac" + std::to_string(i) + ":1"},
         {"rules", {{{"action", "allow"}, {"os", {{"name", "osx"}}}}}},
         {"downloads",
          {{"artifact",
            {{"path", "mac.jar"}, {"url", srv->url("/mac.jar")}, {"sha1", "x"}, {"size", 1}}}}}});

  nlohmann::ordered_json objects = nlohmann::ordered_json::object();
  for (int i = 0; i < s.assets; ++i) {
    std::string body = "asset object " + std::to_string(i);
    std::string hash = ::sha1_hex(body);
    srv->add_file("/assets/" + hash.substr(0, 2) + "/" + hash, body);
    asset_routes.push_back("/assets/" + hash.substr(0, 2) + "/" + hash);
    // Replaced after the object and its route are registered, so asset_routes keeps the address
    // that really answers.
    if (i == 0 && !s.asset_hash_override.empty()) hash = s.asset_hash_override;
    char name[32];
    std::snprintf(name, sizeof name, "minecraft/sounds/%04d.ogg", i);
    objects[name] = {{"hash", hash}, {"size", body.size()}};
    // Copied before raw_first_asset replaces the original, so with both options set the copy keeps
    // the regular hash and size.
    if (i == 0 && s.shared_asset) objects["minecraft/lang/copy.json"] = objects[name];
    if (i == 0 && !s.raw_first_asset.empty())
      objects[name] = nlohmann::ordered_json::parse(s.raw_first_asset);
  }
  auto index = srv->add_json("/indexes/" + s.index_id + ".json",
                             nlohmann::ordered_json{{"objects", objects}}.dump());

  nlohmann::ordered_json version = {
      {"id", s.id},
      {"mainClass", s.main_class},
      {"downloads",
       {{"client", {{"url", client.url}, {"sha1", client.sha1}, {"size", client.size}}}}},
      {"libraries", libs},
      {"assetIndex",
       {{"id", s.index_id},
        {"url", index.url},
        {"sha1", index.sha1},
        {"size", index.size},
        {"totalSize", 1}}},
      {"type", "release"}};
  if (s.arguments) version["arguments"] = *s.arguments;
  if (s.java_version)
    version["javaVersion"] = {{"component", s.java_version->first},
                              {"majorVersion", s.java_version->second}};
  // Dumped once, after the optional keys are in; the string kept here is exactly the one served
  // and hashed.
  version_json = version.dump();
  auto vj = srv->add_json("/v/" + s.id + ".json", version_json);
  nlohmann::ordered_json manifest = {{"latest", {{"release", s.id}, {"snapshot", s.id}}},
                                     {"versions",
                                      {{{"id", s.id},
                                        {"type", "release"},
                                        {"url", vj.url},
                                        {"time", "t"},
                                        {"releaseTime", "t"},
                                        {"sha1", vj.sha1}}}}};
  srv->add_json(kManifestRoute, manifest.dump());
}

// Keeps arrival order and repeats, and includes the version JSON and asset index as well as the
// files.
std::vector<std::string> FakeMojang::file_requests() const {
  std::vector<std::string> out;
  for (const auto& r : srv->requests())
    if (r.path != kManifestRoute) out.push_back(r.path);
  return out;
}

}  // namespace testing_support
