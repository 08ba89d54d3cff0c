#pragma once
// A loopback Mojang for one version: a manifest, the version JSON, a client jar, libraries, an
// asset index and asset objects, every document generated with the real SHA-1 and size of what is
// served. `endpoints` points mojang_meta, mojang_assets and mojang_libraries at it.
//
//   FakeMojang mojang;                        // 1.20.1 with 3 libraries and 5 assets
//   MojangLayout game{.libraries = 0, .assets = 0};
//   game.client_jar = jar_bytes;              // the stand-in game as the client jar
//   FakeMojang playable(game);
//   install_version(paths, client, playable.endpoints, "1.20.1", progress);
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/endpoints.hpp"
#include "support/fixture_server.hpp"

namespace testing_support {

// What the fake serves for its version.
struct MojangLayout {
  std::string id = "1.20.1";
  int libraries = 3;         // allowed, with an artifact
  int without_artifact = 0;  // allowed, no artifact
  int disallowed = 0;        // rules that never apply here
  int assets = 5;
  std::string library_path_override;  // non-empty: the first library's artifact path
  // The artifact paths of the first libraries, in order (after library_path_override).
  std::vector<std::string> library_paths_given;
  std::string asset_hash_override;  // non-empty: the first asset's hash
  std::string index_id = "5";
  bool shared_asset = false;       // two names with the same object
  bool shared_library = false;     // two libraries with the same artifact path
  std::string wrong_library_sha1;  // non-empty: the first library's published digest
  std::string raw_first_asset;     // non-empty: the first asset's value in the index, as JSON
  // The client jar's bytes; empty: "client jar bytes of <id>".
  std::string client_jar;
  std::string main_class = "net.minecraft.client.main.Main";
  // The version JSON's "arguments" object, when given.
  std::optional<nlohmann::ordered_json> arguments;
  // The version JSON's "javaVersion" (component, major version), when given.
  std::optional<std::pair<std::string, int>> java_version;
};

class FakeMojang {
 public:
  explicit FakeMojang(const MojangLayout& layout = {});

  // Requests other than for the manifest.
  std::vector<std::string> file_requests() const;

  static constexpr const char* kManifestRoute = "/meta/mc/game/version_manifest_v2.json";

  MojangLayout layout;
  std::unique_ptr<FixtureServer> srv;
  Endpoints endpoints;
  std::string version_json;
  std::vector<std::string> library_paths;   // as published in the version JSON
  std::vector<std::string> library_routes;  // where the server has them
  std::vector<std::string> asset_routes;
};

}  // namespace testing_support
