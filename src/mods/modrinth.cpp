// The Modrinth version lookup, the project request and the records they read.
#include "mods/modrinth.hpp"

namespace mods {

namespace {

// Joined as plain text, so modrinth_api is expected without a trailing slash.
std::string api_base(const Endpoints& e) {
  return e.modrinth_api + "/v2";
}

http::Headers headers(const Endpoints& e) {
  return {{"User-Agent", modrinth_user_agent(e)}};
}

// The client's error for an answer that arrived but whose body could not be read (its text is
// documented in platform/http/client.hpp).
bool is_body_error(const LauncherError& e) {
  return e.kind() == LauncherError::Kind::Http &&
         e.payload().starts_with("error reading response body");
}

}  // namespace

// Vanilla and Fabric leave the switch for the shared return below. With no default case, compilers
// can warn when Loader gains a value that is not handled here.
const char* modrinth_loader_name(Loader loader) {
  switch (loader) {
    case Loader::Forge:
      return "forge";
    case Loader::Quilt:
      return "quilt";
    case Loader::NeoForge:
      return "neoforge";
    case Loader::Vanilla:
    case Loader::Fabric:
      break;
  }
  return "fabric";
}

std::string modrinth_user_agent(const Endpoints& e) {
  return e.app_id + "/0.6 (" + e.pack_host_name + ")";
}

// Both filters are JSON arrays of one string: "fabric" and "1.20.1" give
// ?loaders=[%22fabric%22]&game_versions=[%221.20.1%22].
std::string modrinth_version_url(const Endpoints& e, std::string_view project,
                                 std::string_view loader, std::string_view game_version) {
  return api_base(e) + "/project/" + http::url_encode(project) + "/version?loaders=[%22" +
         http::url_encode(loader) + "%22]&game_versions=[%22" + http::url_encode(game_version) +
         "%22]";
}

Result<std::optional<ModrinthVersionLite>> find_modrinth_version(http::Client& client,
                                                                 const Endpoints& endpoints,
                                                                 std::string_view project,
                                                                 std::string_view loader,
                                                                 std::string_view game_version) {
  auto resp = client.get(modrinth_version_url(endpoints, project, loader, game_version),
                         headers(endpoints));
  if (!resp) {
    // An answer whose body could not be read whole (it broke off, or it is too large) counts as
    // an empty list; only an answer that never came is an error.
    if (is_body_error(resp.error())) return std::optional<ModrinthVersionLite>{};
    return std::move(resp).error();
  }
  if (resp->status < 200 || resp->status > 299) return std::optional<ModrinthVersionLite>{};
  auto list = json::from_str<std::vector<ModrinthVersionLite>>(resp->body);
  if (!list || list->empty()) return std::optional<ModrinthVersionLite>{};
  return std::optional<ModrinthVersionLite>(std::move(list->front()));
}

// Unlike find_modrinth_version, this drops transport errors too, so a caller cannot tell an
// unreachable service from an unknown project.
std::optional<ModrinthProjectLite> fetch_modrinth_project(http::Client& client,
                                                          const Endpoints& endpoints,
                                                          std::string_view project_id) {
  auto resp = client.get(api_base(endpoints) + "/project/" + http::url_encode(project_id),
                         headers(endpoints));
  // Only 400 and above is refused by status; a lower one still has to carry a body that parses as
  // a project.
  if (!resp || resp->status >= 400) return std::nullopt;
  auto project = json::from_str<ModrinthProjectLite>(resp->body);
  if (!project) return std::nullopt;
  return std::move(project).value();
}

// The pointer refers into version.files, so it is valid only while that version lives and its list
// is unchanged. There is no fallback to the first file: callers must handle nullptr.
const ModrinthFileLite* primary_file(const ModrinthVersionLite& version) {
  for (const auto& f : version.files)
    if (f.primary) return &f;
  return nullptr;
}

}  // namespace mods
