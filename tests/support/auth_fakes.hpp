/*
 * Points the base URLs in `endpoints` at path prefixes of one FixtureServer, so sign-in code given
 * these endpoints talks only to loopback. The constructor registers JSON answers for the token,
 * Xbox Live, XSTS, login and profile routes. token(), login() and profile() can be called again
 * later, since adding a route under a known path replaces the old answer. requests_to() and
 * paths() read the server's log back, so a test can check what was sent and in which order.
 */
#pragma once
// Loopback stand-ins for the Microsoft, Xbox Live, Minecraft and Mojang services, one path prefix
// per service on one fixture server, answering a successful sign-in unless a test changes a route.
#include <string>
#include <utility>
#include <vector>

#include "auth/ms.hpp"
#include "config/endpoints.hpp"
#include "support/fixture_server.hpp"

namespace testing_support {

inline constexpr const char* kLive = "/live";
inline constexpr const char* kIdentity = "/identity";
inline constexpr const char* kXbl = "/xbl";
inline constexpr const char* kXsts = "/xsts";
inline constexpr const char* kMc = "/mc";
inline constexpr const char* kSession = "/session";

inline const std::string kTokenPath = std::string(kLive) + "/oauth20_token.srf";
// The constructor registers nothing for this path, for the two skins paths or under kSession; they
// answer 404 until a test adds a route.
inline const std::string kDevicePath = std::string(kIdentity) + "/consumers/oauth2/v2.0/devicecode";
inline const std::string kXblPath = std::string(kXbl) + "/user/authenticate";
inline const std::string kXstsPath = std::string(kXsts) + "/xsts/authorize";
inline const std::string kLoginPath = std::string(kMc) + "/authentication/login_with_xbox";
inline const std::string kProfilePath = std::string(kMc) + "/minecraft/profile";
inline const std::string kSkinsPath = std::string(kMc) + "/minecraft/profile/skins";
inline const std::string kSkinActivePath = std::string(kMc) + "/minecraft/profile/skins/active";

struct MsFakes {
  FixtureServer srv;
  Endpoints endpoints;

  MsFakes() {
    endpoints.ms_login = srv.url(kLive);
    endpoints.ms_identity = srv.url(kIdentity);
    endpoints.xbl_user = srv.url(kXbl);
    endpoints.xsts = srv.url(kXsts);
    endpoints.mc_services = srv.url(kMc);
    endpoints.mojang_session = srv.url(kSession);
    endpoints.ms_client_id = "00000000402b5328";
    token("ms-access-2", "ms-refresh-2");
    srv.add_json(kXblPath, R"({"IssueInstant":"x","Token":"xbl-token",)"
                           R"("DisplayClaims":{"xui":[{"uhs":"userhash"}]}})");
    // The user hash differs from the one in the Xbox Live answer, so the login request shows which
    // of the two answers it was taken from.
    srv.add_json(kXstsPath, R"({"Token":"xsts-token","DisplayClaims":{"xui":[{"uhs":"other"}]}})");
    login("mc-token-2", 86400);
    profile("0123456789abcdef0123456789abcdef", "Steve");
  }

  // The values are pasted into the JSON text as they are, here and in login() and profile(), so
  // they must not need escaping.
  void token(const std::string& access, const std::string& refresh) {
    srv.add_json(kTokenPath, R"({"token_type":"bearer","access_token":")" + access +
                                 R"(","refresh_token":")" + refresh + R"(","expires_in":3600})");
  }
  void login(const std::string& access, long long expires_in) {
    srv.add_json(kLoginPath, R"({"username":"x","access_token":")" + access + R"(","expires_in":)" +
                                 std::to_string(expires_in) + "}");
  }
  void profile(const std::string& id, const std::string& name) {
    srv.add_json(kProfilePath, R"({"id":")" + id + R"(","name":")" + name + R"(","skins":[]})");
  }

  std::vector<RecordedRequest> requests_to(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (auto& r : srv.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // The paths of every request so far, in order.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (auto& r : srv.requests()) out.push_back(r.path);
    return out;
  }
};

// A form body as its decoded fields, in order.
inline std::vector<std::pair<std::string, std::string>> form_fields(const std::string& body) {
  // The added "?" presents the body as the query part of a URL, so forms and URLs go through one
  // parser.
  return auth::ms::query_pairs("?" + body);
}

}  // namespace testing_support
