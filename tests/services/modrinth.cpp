// The Modrinth stand-in: what the back end asks the Modrinth API (the version lookup of a crash
// repair, the project's title and icon) and the file it then downloads from the CDN.
//
// The version list of "fabric-api" answers one version only when the launcher asks exactly as it
// should (the loader and game version in the query form below, its own User-Agent); otherwise an
// empty list. fixture.json gets "modrinth": {"file", "sha1", "user_agent"} to check against.
#include "services.hpp"

namespace fixture_services {
namespace {

constexpr const char* kUserAgent = "example.zarvi.launcher/0.6 (zarvi.example)";

const Area kModrinth("modrinth", [](Services& s) {
  const std::string api = s.base("modrinth_api", "/modrinth");
  const std::string cdn = s.base("modrinth_cdn", "/modrinth-cdn");
  const std::string name = "fabric-api-0.92.0+1.20.1.jar";
  auto jar = s.srv.add_file(cdn + "/data/P7dR8mSH/versions/0.92.0/" + name, empty_jar(),
                            "application/java-archive");
  json version = {{"id", "sY7yKwm1"},
                  {"project_id", "P7dR8mSH"},
                  {"version_number", "0.92.0+1.20.1"},
                  {"files",
                   {{{"hashes", {{"sha1", jar.sha1}, {"sha512", "unused"}}},
                     {"url", jar.url},
                     {"filename", name},
                     {"primary", true},
                     {"size", jar.size}}}}};
  s.srv.add_handler(api + "/v2/project/fabric-api/version", [version](const RecordedRequest& r) {
    bool asked_right = query_of(r) == "loaders=[%22fabric%22]&game_versions=[%221.20.1%22]" &&
                       r.header("User-Agent") == kUserAgent;
    return json_reply(200, asked_right ? json::array({version}) : json::array());
  });
  s.srv.add_json(api + "/v2/project/P7dR8mSH", json{{"id", "P7dR8mSH"},
                                                    {"slug", "fabric-api"},
                                                    {"title", "Fabric API"},
                                                    {"icon_url", nullptr}}
                                                   .dump());
  s.info["modrinth"] = {{"file", name}, {"sha1", jar.sha1}, {"user_agent", kUserAgent}};
});

}  // namespace
}  // namespace fixture_services
