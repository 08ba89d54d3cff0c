#pragma once
// The back end's one Modrinth lookup and the Modrinth records it reads.
//
//   auto v = TRY(mods::find_modrinth_version(client, endpoints, "sodium", "fabric", "1.20.1"));
//   if (!v) ...;                      // the service lists nothing that fits
//   const mods::ModrinthFileLite* f = mods::primary_file(*v);
//
// find_modrinth_version sends one GET to
//   <modrinth_api>/v2/project/<id>/version?loaders=[%22<loader>%22]&game_versions=[%22<mc>%22]
// with the id percent-encoded (everything but letters, digits and -._~ as %XX). The loader and
// the game version are meant to travel as they are; they are encoded the same way, so that a
// "&", "#", "+" or blank in them can never change the request. The brackets travel as they are
// and each double quote as %22. The request carries the launcher's own Modrinth User-Agent,
// "<app_id>/0.6 (<pack_host_name>)", in place of the client's default.
//
// Results: an Http error only when no answer arrived (connection, name, TLS, unusable address);
// none for a status outside 200..299, a body that cannot be read whole (it breaks off, or it is
// larger than the client takes), a body that is not a JSON array of versions (one bad entry
// spoils the whole array), or an empty array; otherwise the first version as the service listed
// it. Records are read by the house rules of json::Record (unknown keys skipped, a key given twice
// is an error, the array-of-values form accepted).
//
// The repairs of a crash and the FPS boost both install what this lookup finds.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/endpoints.hpp"
#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/result.hpp"
#include "core/safe_path.hpp"
#include "instance/instance.hpp"
#include "platform/http/client.hpp"

namespace mods {

struct ModrinthHashesLite {
  std::string sha1;  // lower-case hexadecimal

  static auto json_fields() {
    return json::fields("struct ModrinthHashesLite", json::req("sha1", &ModrinthHashesLite::sha1));
  }
};

struct ModrinthFileLite {
  ModrinthHashesLite hashes;
  std::string url;
  safe::Parsed<safe::FileName> filename;  // the install refuses one that breaks the rule
  bool primary = false;

  static auto json_fields() {
    return json::fields("struct ModrinthFileLite", json::req("hashes", &ModrinthFileLite::hashes),
                        json::req("url", &ModrinthFileLite::url),
                        json::req("filename", &ModrinthFileLite::filename),
                        json::req("primary", &ModrinthFileLite::primary));
  }
};

struct ModrinthVersionLite {
  std::string id;
  std::string project_id;
  std::string version_number;
  std::vector<ModrinthFileLite> files;

  static auto json_fields() {
    return json::fields("struct ModrinthVersionLite", json::req("id", &ModrinthVersionLite::id),
                        json::req("project_id", &ModrinthVersionLite::project_id),
                        json::req("version_number", &ModrinthVersionLite::version_number),
                        json::req("files", &ModrinthVersionLite::files));
  }
};

struct ModrinthProjectLite {
  std::string title;
  std::optional<std::string> icon_url;

  static auto json_fields() {
    return json::fields("struct ModrinthProjectLite",
                        json::req("title", &ModrinthProjectLite::title),
                        json::opt("icon_url", &ModrinthProjectLite::icon_url));
  }
};

// The name Modrinth uses for an instance's loader; a vanilla instance is looked up as Fabric.
const char* modrinth_loader_name(Loader loader);

// "<app_id>/0.6 (<pack_host_name>)", both installation values of the endpoints record.
std::string modrinth_user_agent(const Endpoints& endpoints);

// The exact address of the version lookup (see the top of this file).
std::string modrinth_version_url(const Endpoints& endpoints, std::string_view project,
                                 std::string_view loader, std::string_view game_version);

// The first version that the service lists for the project, loader and game version.
Result<std::optional<ModrinthVersionLite>> find_modrinth_version(http::Client& client,
                                                                 const Endpoints& endpoints,
                                                                 std::string_view project,
                                                                 std::string_view loader,
                                                                 std::string_view game_version);

// GET <modrinth_api>/v2/project/<id>: none when the request fails in any way or the body is no
// project record.
std::optional<ModrinthProjectLite> fetch_modrinth_project(http::Client& client,
                                                          const Endpoints& endpoints,
                                                          std::string_view project_id);

// The first file marked primary, or nullptr.
const ModrinthFileLite* primary_file(const ModrinthVersionLite& version);

}  // namespace mods
