#pragma once
// The loopback services program: its shared helpers and the Services record. An area of
// stand-ins lives in a source file of its own beside this one and registers itself:
//
//   static const fixture_services::Area kModrinth("modrinth", [](fixture_services::Services& s) {
//     const std::string api = s.base("modrinth_api", "/modrinth");
//     s.srv.add_json(api + "/v2/search", ...);
//   });
//
// Areas run after the built-in ones, in the order of their names.
//
//
//   zarvi-fixture-services --game-jar <jar> --out <dir>
//
// Listens on 127.0.0.1 (a free port) and writes <dir>/services.json (for ZARVI_SERVICES: every
// service address points back here) and then <dir>/fixture.json (the port and the values a test
// checks against). It serves a Microsoft sign-in that succeeds only when the launcher asks exactly
// as it should, a Mojang version manifest whose versions all run the stand-in game jar (documents
// generated with the real SHA-1s and sizes of the bytes served), and the small documents and
// images the page fetches. GET /_requests lists every request so far (but those of the test's own
// controls); POST /_fault makes the sign-in fail or holds the client jar back (see Faults). The
// program ends when its standard input closes.
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/sha1.hpp"
#include "java/runtime_index.hpp"
#include "support/fixture_server.hpp"

namespace fixture_services {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::FixtureReply;
using testing_support::FixtureServer;
using testing_support::RecordedRequest;

// What the fake Microsoft, Xbox and Minecraft services hand out.
inline constexpr const char* kClientId = "00000000402b5328";
inline constexpr const char* kCode = "M.C105_BAY.2.fixture-code";
inline constexpr const char* kMsAccess = "ms-access-fixture";
inline constexpr const char* kMsRefresh = "ms-refresh-fixture";
inline constexpr const char* kMsRefreshRenewed = "ms-refresh-fixture-renewed";
inline constexpr const char* kXblToken = "xbl-token-fixture";
inline constexpr const char* kUserHash = "7351279015846728";
inline constexpr const char* kXstsToken = "xsts-token-fixture";
inline constexpr const char* kMcAccess = "mc-access-fixture-0123456789";
inline constexpr const char* kProfileId = "6f1c2a9e0b3d4e5f8a7b6c5d4e3f2a1b";
inline constexpr const char* kUuid = "6f1c2a9e-0b3d-4e5f-8a7b-6c5d4e3f2a1b";
inline constexpr const char* kUsername = "Zarvi_Tester";

// An 8 x 8 PNG (a green face), for the avatar and body renders.
inline const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x4b,
    0x6d, 0x29, 0xdc, 0x00, 0x00, 0x00, 0x2a, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf0,
    0x59, 0x1f, 0x80, 0x15, 0x31, 0x00, 0xb1, 0xb4, 0x95, 0x0c, 0x10, 0x41, 0xf8, 0x70, 0x36,
    0x5e, 0x09, 0x34, 0x21, 0x84, 0x51, 0x70, 0x51, 0x64, 0x39, 0x22, 0x24, 0xd0, 0x18, 0x0c,
    0xb8, 0x9c, 0x0b, 0x00, 0x58, 0x33, 0x41, 0xb9, 0xea, 0xd7, 0xda, 0x4c, 0x00, 0x00, 0x00,
    0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// An empty but valid zip archive (only the end-of-central-directory record), for the libraries.
inline std::string empty_jar() {
  std::string zip = "PK\x05\x06";
  zip.append(18, '\0');
  return zip;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_atomically(const fs::path& p, const std::string& text) {
  fs::path tmp = p;
  tmp += ".tmp";
  std::ofstream(tmp, std::ios::binary) << text;
  fs::rename(tmp, p);
}

inline int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline std::string form_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 &&
               hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The pairs of a form body or a query, in their order.
inline std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!s.empty()) {
    auto amp = s.find('&');
    auto part = s.substr(0, amp);
    auto eq = part.find('=');
    if (!part.empty())
      out.emplace_back(form_decode(part.substr(0, eq)),
                       eq == std::string_view::npos ? "" : form_decode(part.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    s.remove_prefix(amp + 1);
  }
  return out;
}

inline std::string query_of(const RecordedRequest& r) {
  auto q = r.target.find('?');
  return q == std::string::npos ? "" : r.target.substr(q + 1);
}

inline FixtureReply json_reply(int status, const json& body) {
  return FixtureReply(status, body.dump(), "application/json");
}

inline FixtureReply refuse(const std::string& why) {
  return json_reply(400, {{"error", "invalid_request"}, {"error_description", why}});
}

// The page shown while a sign-in is held: it asks /_hold until it may go on to `location`.
inline std::string hold_page(const std::string& location) {
  return "<!doctype html><html><head><title>Anmelden</title></head><body>"
         "<h1>Microsoft-Konto</h1><p>Anmeldung l\u00e4uft...</p><script>"
         "const go = " +
         json(location).dump() +
         ";"
         "setInterval(async () => {"
         "  try {"
         "    const r = await fetch('/_hold');"
         "    if ((await r.json()).release) location.href = go;"
         "  } catch (e) {}"
         "}, 100);"
         "</script></body></html>";
}

inline json parse_or_null(const std::string& text) {
  return json::parse(text, nullptr, false);
}

// Failures a test asks for with POST /_fault and a JSON object (keys left out: no failure):
// "authorize": "denied" (the player refuses), "wrong_state" (a redirect that is not ours) or
// "hold" (the sign-in page waits, and goes on once a later POST drops "hold");
// "xsts_xerr": the XErr number of a refused XSTS authorization; "profile_404": no Minecraft;
// "hold_client": the client jar's answer waits until a later POST drops it (up to a minute);
// "mc_expires_in": the lifetime of the Minecraft token handed out (60 or less: spent at once).
struct Faults {
  std::mutex mu;
  std::condition_variable changed;
  std::string authorize;
  long long xsts_xerr = 0;
  bool profile_404 = false;
  bool hold_client = false;
  long long mc_expires_in = 0;
};

struct Services {
  FixtureServer srv;
  std::map<std::string, std::string> bases;
  std::shared_ptr<Faults> faults = std::make_shared<Faults>();
  // The stand-in game's jar, and the further jars given as --jar NAME=PATH.
  std::string game_jar;
  std::map<std::string, std::string> jars;
  // Values a test checks against, written into fixture.json beside the built-in ones.
  json info = json::object();

  std::string base(const std::string& key, const std::string& prefix) {
    bases[key] = srv.url(prefix);
    return prefix;
  }

  void sign_in() {
    const std::string live = base("ms_login", "/live");
    base("ms_identity", "/identity");
    const std::string xbl = base("xbl_user", "/xbl");
    const std::string xsts = base("xsts", "/xsts");
    const std::string mc = base("mc_services", "/mc");
    base("mojang_session", "/session");
    const std::string desktop = srv.url(live + "/oauth20_desktop.srf");

    // The authorize page signs the player in at once and sends the window to the desktop
    // redirect with a code, as Microsoft does after a successful sign-in.
    srv.add_handler("/_hold", [f = faults](const RecordedRequest&) {
      std::lock_guard lk(f->mu);
      return json_reply(200, {{"release", f->authorize != "hold"}});
    });
    srv.add_handler(live + "/oauth20_authorize.srf", [desktop,
                                                      f = faults](const RecordedRequest& r) {
      std::map<std::string, std::string> q;
      for (auto& [k, v] : form_pairs(query_of(r))) q.emplace(k, v);
      if (q["client_id"] != kClientId || q["response_type"] != "code" ||
          q["redirect_uri"] != desktop || q["scope"].rfind("service::", 0) != 0)
        return FixtureReply(400, "<html><body>bad authorize request</body></html>", "text/html");
      std::string fault;
      {
        std::lock_guard lk(f->mu);
        fault = f->authorize;
      }
      std::string location = desktop + "?code=" + kCode;
      if (fault == "hold") {
        // A sign-in page that waits until the test lets it go on (POST /_fault without "hold").
        std::string go = location;
        if (q.count("state")) go += "&state=" + q["state"];
        return FixtureReply(200, hold_page(go), "text/html; charset=utf-8");
      }
      if (fault == "denied")
        location = desktop + "?error=access_denied&error_description=The+user+has+denied+access";
      if (fault == "wrong_state")
        location += "&state=0123456789abcdef0123456789abcdef";
      else if (q.count("state"))
        location += "&state=" + q["state"];
      return FixtureReply(302, "", "text/html", {{"Location", location}});
    });
    // Never loaded: the sign-in window stops the navigation to the redirect.
    srv.add_file(live + "/oauth20_desktop.srf", "<html><body>redirected</body></html>",
                 "text/html");
    srv.add_handler(live + "/oauth20_token.srf", [desktop](const RecordedRequest& r) {
      std::map<std::string, std::string> f;
      for (auto& [k, v] : form_pairs(r.body)) f.emplace(k, v);
      // The first sign-in redeems the code; a renewal hands in the refresh token it got.
      bool code = f["grant_type"] == "authorization_code" && f["code"] == kCode &&
                  f["redirect_uri"] == desktop;
      bool renewal = f["grant_type"] == "refresh_token" &&
                     (f["refresh_token"] == kMsRefresh || f["refresh_token"] == kMsRefreshRenewed);
      if (f["client_id"] != kClientId || !(code || renewal))
        return refuse("unexpected token request");
      return json_reply(200, {{"token_type", "bearer"},
                              {"access_token", kMsAccess},
                              {"refresh_token", code ? kMsRefresh : kMsRefreshRenewed},
                              {"expires_in", 3600}});
    });
    json claims = {{"xui", json::array({{{"uhs", kUserHash}}})}};
    srv.add_handler(xbl + "/user/authenticate", [claims](const RecordedRequest& r) {
      json b = parse_or_null(r.body);
      if (!b.is_object() || b["Properties"]["RpsTicket"] != kMsAccess ||
          r.header("x-xbl-contract-version") != "1")
        return json_reply(401, json::object());
      return json_reply(200, {{"Token", kXblToken}, {"DisplayClaims", claims}});
    });
    srv.add_handler(xsts + "/xsts/authorize", [claims, f = faults](const RecordedRequest& r) {
      {
        std::lock_guard lk(f->mu);
        if (f->xsts_xerr) return json_reply(401, {{"Identity", "0"}, {"XErr", f->xsts_xerr}});
      }
      json b = parse_or_null(r.body);
      if (!b.is_object() || b["Properties"]["UserTokens"] != json::array({kXblToken}))
        return json_reply(401, {{"XErr", 2148916234LL}});
      return json_reply(200, {{"Token", kXstsToken}, {"DisplayClaims", claims}});
    });
    srv.add_handler(mc + "/authentication/login_with_xbox", [f = faults](const RecordedRequest& r) {
      long long expires_in = 86400;
      {
        std::lock_guard lk(f->mu);
        if (f->mc_expires_in) expires_in = f->mc_expires_in;
      }
      json b = parse_or_null(r.body);
      std::string want = std::string("XBL3.0 x=") + kUserHash + ";" + kXstsToken;
      if (!b.is_object() || b["identityToken"] != want) return json_reply(401, json::object());
      return json_reply(200, {{"username", "fixture"},
                              {"access_token", kMcAccess},
                              {"token_type", "Bearer"},
                              {"expires_in", expires_in}});
    });
    srv.add_handler(mc + "/minecraft/profile", [f = faults](const RecordedRequest& r) {
      {
        std::lock_guard lk(f->mu);
        if (f->profile_404) return json_reply(404, {{"error", "NOT_FOUND"}});
      }
      if (r.header("Authorization") != std::string("Bearer ") + kMcAccess)
        return json_reply(401, json::object());
      return json_reply(200, {{"id", kProfileId},
                              {"name", kUsername},
                              {"skins", json::array()},
                              {"capes", json::array()}});
    });
  }

  // A manifest whose versions all start the stand-in game, each with one library, one library
  // for another system (never to be fetched) and an asset index of two objects.
  json versions(const std::string& game_jar) {
    const std::string meta = base("mojang_meta", "/mojang");
    const std::string libs = base("mojang_libraries", "/libraries");
    const std::string assets = base("mojang_assets", "/assets");
    bases["java_runtime_index"] = srv.url("/runtime");
    srv.add_json(std::string("/runtime") + java::kRuntimeIndexPath, R"({"linux":{}})");

    auto client = srv.add_file("/files/client.jar", game_jar);
    srv.add_handler("/files/client.jar", [game_jar, f = faults](const RecordedRequest&) {
      std::unique_lock lk(f->mu);
      f->changed.wait_for(lk, std::chrono::minutes(1), [&] { return !f->hold_client; });
      return FixtureReply(200, game_jar, "application/java-archive");
    });
    auto lib = srv.add_file(libs + "/org/zarvi/fixture/util/1.0/util-1.0.jar", empty_jar());
    srv.add_file(libs + "/org/zarvi/fixture/mac-only/1.0/mac-only-1.0.jar", empty_jar());
    json objects = json::object();
    for (std::string name : {"minecraft/lang/de_de.json", "minecraft/sounds.json"}) {
      std::string body = R"({"fixture":")" + name + "\"}";
      std::string hash = sha1_hex(body);
      auto f = srv.add_file(assets + "/" + hash.substr(0, 2) + "/" + hash, body);
      objects[name] = {{"hash", f.sha1}, {"size", f.size}};
    }
    auto index = srv.add_json("/files/indexes/fixture.json", json{{"objects", objects}}.dump());

    const std::vector<std::pair<std::string, std::string>> list = {
        {"1.20.1", "release"}, {"23w31a", "snapshot"}, {"1.19.4", "release"}};
    json entries = json::array();
    for (const auto& [id, type] : list) {
      json v = {{"id", id},
                {"type", type},
                {"mainClass", "zarvi.testgame.Main"},
                {"releaseTime", "2023-06-12T13:25:51+00:00"},
                {"arguments",
                 {{"game",
                   {"--username", "${auth_player_name}", "--version", "${version_name}", "--uuid",
                    "${auth_uuid}", "--accessToken", "${auth_access_token}"}},
                  {"jvm", {"-cp", "${classpath}"}}}},
                {"downloads",
                 {{"client", {{"url", client.url}, {"sha1", client.sha1}, {"size", client.size}}}}},
                {"libraries",
                 {{{"name", "org.zarvi.fixture:util:1.0"},
                   {"downloads",
                    {{"artifact",
                      {{"path", "org/zarvi/fixture/util/1.0/util-1.0.jar"},
                       {"url", lib.url},
                       {"sha1", lib.sha1},
                       {"size", lib.size}}}}}},
                  {{"name", "org.zarvi.fixture:mac-only:1.0"},
                   {"rules", {{{"action", "allow"}, {"os", {{"name", "osx"}}}}}},
                   {"downloads",
                    {{"artifact",
                      {{"path", "org/zarvi/fixture/mac-only/1.0/mac-only-1.0.jar"},
                       {"url", srv.url(libs + "/org/zarvi/fixture/mac-only/1.0/mac-only-1.0.jar")},
                       {"sha1", lib.sha1},
                       {"size", lib.size}}}}}}}},
                {"assetIndex",
                 {{"id", "fixture"},
                  {"url", index.url},
                  {"sha1", index.sha1},
                  {"size", index.size},
                  {"totalSize", 60}}},
                {"assets", "fixture"},
                {"javaVersion", {{"component", "java-runtime-gamma"}, {"majorVersion", 17}}}};
      auto doc = srv.add_json("/files/versions/" + id + ".json", v.dump());
      entries.push_back({{"id", id},
                         {"type", type},
                         {"url", doc.url},
                         {"time", "2023-06-12T13:25:51+00:00"},
                         {"releaseTime", "2023-06-12T13:25:51+00:00"},
                         {"sha1", doc.sha1},
                         {"complianceLevel", 1}});
    }
    srv.add_json(
        meta + "/mc/game/version_manifest_v2.json",
        json{{"latest", {{"release", "1.20.1"}, {"snapshot", "23w31a"}}}, {"versions", entries}}
            .dump());
    json names = json::array();
    for (const auto& e : entries) names.push_back(e["id"]);
    return names;
  }

  // What the page fetches itself: avatars and the ranks list (the Modrinth catalogue is the
  // area in modrinth.cpp).
  void page() {
    const std::string heads = base("mc_heads", "/heads");
    const std::string pack = base("pack_host", "/pack");
    std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
    // The team: the signed-in player and one more, each with their avatars.
    const std::string other = "0b9e8d7c-6b5a-4f4e-9d3c-2b1a0f9e8d7c";
    for (const std::string& p :
         {"/avatar/" + std::string(kUuid) + "/40", "/avatar/" + std::string(kUuid) + "/48",
          "/avatar/" + std::string(kUuid) + "/64/nohelm", "/avatar/" + other + "/48",
          "/body/" + std::string(kUsername) + "/300", "/body/" + std::string(kUuid) + "/300"})
      srv.add_file(heads + p, png, "image/png");
    srv.add_json(pack + "/ranks.json",
                 json{{"ranks", {{kUuid, "admin"}, {other, "vip"}}},
                      {"players",
                       {{{"uuid", kUuid}, {"username", kUsername}, {"rank", "admin"}},
                        {{"uuid", other}, {"username", "Vip_Tester"}, {"rank", "vip"}}}}}
                     .dump());
    // The rest have no fixture; pointing them here keeps every request on loopback.
    for (auto [key, prefix] :
         std::vector<std::pair<const char*, const char*>>{{"fabric_meta", "/fabric"},
                                                          {"quilt_meta", "/quilt"},
                                                          {"forge_files", "/forge-files"},
                                                          {"forge_maven", "/forge-maven"},
                                                          {"neoforge_maven", "/neoforge"},
                                                          {"mcstatus", "/mcstatus"},
                                                          {"website", "/site"}})
      base(key, prefix);
  }

  void control() {
    srv.add_handler("/_fault", [f = faults](const RecordedRequest& r) {
      json b = parse_or_null(r.body);
      if (!b.is_object()) return json_reply(400, "not a JSON object");
      std::lock_guard lk(f->mu);
      f->authorize = b.value("authorize", "");
      f->xsts_xerr = b.value("xsts_xerr", 0LL);
      f->profile_404 = b.value("profile_404", false);
      f->hold_client = b.value("hold_client", false);
      f->mc_expires_in = b.value("mc_expires_in", 0LL);
      f->changed.notify_all();
      return json_reply(200, b);
    });

    srv.add_handler("/_requests", [this](const RecordedRequest&) {
      json out = json::array();
      for (const auto& r : srv.requests()) {
        if (r.path == "/_requests" || r.path == "/_fault" || r.path == "/_hold" ||
            r.path == "/_modrinth")
          continue;
        json headers = json::object();
        for (const auto& [k, v] : r.headers) headers[k] = v;
        json parts = json::array();
        for (const auto& p : r.parts)
          parts.push_back({{"name", p.name},
                           {"filename", p.filename},
                           {"content_type", p.content_type},
                           {"size", p.content.size()},
                           {"text", p.content_type.empty() ? p.content : ""}});
        out.push_back({{"method", r.method},
                       {"target", r.target},
                       {"path", r.path},
                       {"headers", headers},
                       {"body", r.body},
                       {"parts", parts}});
      }
      return json_reply(200, out);
    });
  }
};

// A further area of stand-ins (see the top of this file).
using AreaFn = std::function<void(Services&)>;
std::map<std::string, AreaFn>& areas();
struct Area {
  Area(const std::string& name, AreaFn fn) { areas().emplace(name, std::move(fn)); }
};

}  // namespace fixture_services
