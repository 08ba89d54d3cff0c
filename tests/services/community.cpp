// The community's stand-ins: its players (the pack host's ranks list, who is on the server and
// their face and body renders), the server-status service, the release manifest on the pack host,
// and the skin services (the session profile's textures, upload and reset).
//
// The status answer names the community host with the port kCommunityPort. The manifest offers
// no update, unless the program was given `--jar update=PATH`: then version kUpdateVersion with
// that file and its sha256. fixture.json carries both under "community".
//
// The players are the signed-in fixture account (an admin, on the server) and a VIP who is not;
//   POST /_players {"players": [{"uuid", "username", "rank", "online"}, ...]}
// puts others in their place: those with a rank make up the ranks list, those online the status
// answer's player list, and every one of them gets renders.
#include "services.hpp"
#include "support/support.hpp"

namespace fixture_services {
namespace {

constexpr const char* kCommunityHost = "play.zarvi.example";
constexpr int kCommunityPort = 25570;
constexpr const char* kUpdateVersion = "9.9.9";

// The content of the multipart part with this name, or nothing.
const std::string* part(const RecordedRequest& r, const std::string& name) {
  for (const auto& p : r.parts)
    if (p.name == name) return &p.content;
  return nullptr;
}

// The player's skin as the stand-ins keep it: none (the default) or the last upload.
struct Skin {
  std::mutex mu;
  std::string url;
  std::string variant;
};

struct Player {
  std::string uuid;
  std::string username;
  std::string rank;  // none: not in the ranks list
  bool online = false;
};

struct Players {
  std::mutex mu;
  std::vector<Player> list = {{kUuid, kUsername, "admin", true},
                              {"0b9e8d7c-6b5a-4f4e-9d3c-2b1a0f9e8d7c", "Vip_Tester", "vip", false}};
};

// The renders of one player at the sizes the page asks for: the avatar by uuid, the body by
// name and by uuid.
void serve_renders(FixtureServer& srv, const std::string& heads, const Player& p) {
  const std::string face = face_png(8), body = body_png(10);
  for (const char* size : {"/40", "/48", "/64/nohelm"})
    srv.add_file(heads + "/avatar/" + p.uuid + size, face, "image/png");
  for (const std::string& who : {p.username, p.uuid})
    srv.add_file(heads + "/body/" + who + "/300", body, "image/png");
}

const Area kCommunity("community", [](Services& s) {
  FixtureServer& srv = s.srv;
  const std::string heads = s.base("mc_heads", "/heads");
  const std::string pack = s.base("pack_host", "/pack");
  const std::string status = s.base("mcstatus", "/mcstatus");
  auto players = std::make_shared<Players>();
  for (const Player& p : players->list) serve_renders(srv, heads, p);
  srv.add_handler(pack + "/ranks.json", [players](const RecordedRequest&) {
    json ranks = json::object(), list = json::array();
    std::lock_guard lk(players->mu);
    for (const Player& p : players->list) {
      if (p.rank.empty()) continue;
      ranks[p.uuid] = p.rank;
      list.push_back({{"uuid", p.uuid}, {"username", p.username}, {"rank", p.rank}});
    }
    return json_reply(200, {{"ranks", ranks}, {"players", list}});
  });
  srv.add_handler(status + "/v2/status/java/" + kCommunityHost, [players](const RecordedRequest&) {
    json online = json::array();
    {
      std::lock_guard lk(players->mu);
      for (const Player& p : players->list)
        if (p.online) online.push_back({{"uuid", p.uuid}, {"name_clean", p.username}});
    }
    return json_reply(200,
                      {{"online", true},
                       {"host", kCommunityHost},
                       {"port", kCommunityPort},
                       {"version", {{"name_clean", "1.20.1"}}},
                       {"motd", {{"clean", {"Zarvi Community", "Survival & Creative"}}}},
                       {"players", {{"online", online.size()}, {"max", 100}, {"list", online}}}});
  });
  srv.add_handler("/_players", [players, heads, &srv](const RecordedRequest& r) {
    json b = parse_or_null(r.body);
    if (!b.is_object() || !b["players"].is_array())
      return json_reply(400, "not an object with a list of players");
    std::vector<Player> list;
    for (const json& p : b["players"]) {
      auto text = [&p](const char* key) {
        return p.contains(key) && p[key].is_string() ? p[key].get<std::string>() : "";
      };
      if (!p.is_object() || text("uuid").empty() || text("username").empty())
        return json_reply(400, "a player without uuid or username");
      list.push_back(
          {text("uuid"), text("username"), text("rank"), p.value("online", json()) == true});
    }
    for (const Player& p : list) serve_renders(srv, heads, p);
    std::lock_guard lk(players->mu);
    players->list = std::move(list);
    return json_reply(200, b);
  });

  json community = {{"host", kCommunityHost}, {"port", kCommunityPort}};
  auto update = s.jars.find("update");
  if (update != s.jars.end()) {
    auto file = srv.add_file("/releases/zarvi-launcher-" + std::string(kUpdateVersion),
                             update->second, "application/octet-stream");
    srv.add_json(pack + "/launcher-version.json",
                 json{{"version", kUpdateVersion},
                      {"url", file.url},
                      {"notes", "Server-, Team- und Skin-Seite"},
                      {"sha256", testing_support::sha256_hex(update->second)}}
                     .dump());
    community["update"] = {{"version", kUpdateVersion}, {"url", file.url}, {"size", file.size}};
  } else {
    srv.add_json(pack + "/launcher-version.json",
                 json{{"version", "0.9.6"}, {"url", srv.url("/releases/none")}}.dump());
  }
  s.info["community"] = community;

  auto skin = std::make_shared<Skin>();
  const std::string bearer = std::string("Bearer ") + kMcAccess;
  srv.add_handler(
      "/session/session/minecraft/profile/" + std::string(kProfileId),
      [skin](const RecordedRequest&) {
        json textures = json::object();
        {
          std::lock_guard lk(skin->mu);
          if (!skin->url.empty()) {
            textures["SKIN"] = {{"url", skin->url}};
            if (skin->variant == "slim") textures["SKIN"]["metadata"] = {{"model", "slim"}};
          }
        }
        json payload = {
            {"profileId", kProfileId}, {"profileName", kUsername}, {"textures", textures}};
        return json_reply(200, {{"id", kProfileId},
                                {"name", kUsername},
                                {"properties",
                                 {{{"name", "textures"},
                                   {"value", testing_support::base64_encode(payload.dump())}}}}});
      });
  srv.add_handler("/mc/minecraft/profile/skins", [skin, bearer, &srv](const RecordedRequest& r) {
    if (r.method != "POST" || r.header("Authorization") != bearer)
      return json_reply(401, {{"error", "UNAUTHORIZED"}});
    const std::string* variant = part(r, "variant");
    const std::string* png = part(r, "file");
    if (!variant || !png || png->rfind("\x89PNG", 0) != 0)
      return json_reply(400, {{"errorMessage", "Could not read the skin"}});
    auto file = srv.add_file("/textures/" + sha1_hex(*png), *png, "image/png");
    std::lock_guard lk(skin->mu);
    skin->url = file.url;
    skin->variant = *variant;
    return json_reply(200, {{"id", kProfileId}, {"name", kUsername}});
  });
  srv.add_handler("/mc/minecraft/profile/skins/active", [skin, bearer](const RecordedRequest& r) {
    if (r.method != "DELETE" || r.header("Authorization") != bearer)
      return json_reply(401, {{"error", "UNAUTHORIZED"}});
    std::lock_guard lk(skin->mu);
    skin->url.clear();
    skin->variant.clear();
    return json_reply(200, {{"id", kProfileId}, {"name", kUsername}});
  });
});

}  // namespace
}  // namespace fixture_services
