// The community's stand-ins: the server-status service, the release manifest on the pack host,
// and the skin services (the session profile's textures, upload and reset).
//
// The status answer names the community host with the port kCommunityPort. The manifest offers
// no update, unless the program was given `--jar update=PATH`: then version kUpdateVersion with
// that file and its sha256. fixture.json carries both under "community".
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

const Area kCommunity("community", [](Services& s) {
  FixtureServer& srv = s.srv;
  srv.add_json(
      "/mcstatus/v2/status/java/" + std::string(kCommunityHost),
      json{
          {"online", true},
          {"host", kCommunityHost},
          {"port", kCommunityPort},
          {"version", {{"name_clean", "1.20.1"}}},
          {"motd", {{"clean", {"Zarvi Community", "Survival & Creative"}}}},
          {"players",
           {{"online", 1}, {"max", 100}, {"list", {{{"uuid", kUuid}, {"name_clean", kUsername}}}}}}}
          .dump());

  json community = {{"host", kCommunityHost}, {"port", kCommunityPort}};
  auto update = s.jars.find("update");
  if (update != s.jars.end()) {
    auto file = srv.add_file("/releases/zarvi-launcher-" + std::string(kUpdateVersion),
                             update->second, "application/octet-stream");
    srv.add_json("/pack/launcher-version.json",
                 json{{"version", kUpdateVersion},
                      {"url", file.url},
                      {"notes", "Server-, Team- und Skin-Seite"},
                      {"sha256", testing_support::sha256_hex(update->second)}}
                     .dump());
    community["update"] = {{"version", kUpdateVersion}, {"url", file.url}, {"size", file.size}};
  } else {
    srv.add_json("/pack/launcher-version.json",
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
