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

#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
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

#include "core/percent.hpp"
#include "core/sha1.hpp"
#include "java/runtime_index.hpp"
#include "support/fixture_server.hpp"
#include "support/zip_builder.hpp"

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

// A PNG of `rows` (one character a pixel, its colour from `palette`; missing: transparent), each
// pixel drawn as scale x scale.
inline std::string png_of(const std::vector<std::string>& rows,
                          const std::map<char, std::uint32_t>& palette, int scale) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::string raw;
  for (const std::string& row : rows) {
    std::string line(1, '\0');  // no filter
    for (char c : row) {
      auto colour = palette.find(c);
      const std::string rgba = be32(colour == palette.end() ? 0 : colour->second);
      for (int i = 0; i < scale; ++i) line += rgba;
    }
    for (int i = 0; i < scale; ++i) raw += line;
  }
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size,
           reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  auto chunk = [&](const std::string& kind, const std::string& data) {
    const std::string body = kind + data;
    return be32(static_cast<std::uint32_t>(data.size())) + body +
           be32(static_cast<std::uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  };
  const auto width = static_cast<std::uint32_t>(rows.front().size() * scale);
  const auto height = static_cast<std::uint32_t>(rows.size() * scale);
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5)) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

// A player's face (hair, skin, eyes, mouth) and, below it, the body with shirt and trousers: the
// avatar and body renders, and the catalogue's icon.
inline const std::map<char, std::uint32_t> kPlayerColours = {
    {'H', 0x462d19ff}, {'S', 0xc8966eff}, {'E', 0x28285aff}, {'T', 0x28aabeff}, {'L', 0x3c3c96ff}};
inline const std::vector<std::string> kFace = {"HHHHHHHH", "HSSSSSSH", "SSSSSSSS", "SEESSEES",
                                               "SSSSSSSS", "SSHHHHSS", "SSSSSSSS", "SSSSSSSS"};

inline std::string face_png(int scale) {
  return png_of(kFace, kPlayerColours, scale);
}

inline std::string body_png(int scale) {
  std::vector<std::string> rows;
  for (const std::string& row : kFace) rows.push_back("    " + row + "    ");
  rows.insert(rows.end(), 12, "SSSSTTTTTTTTSSSS");
  rows.insert(rows.end(), 12, "    LLLLLLLL    ");
  return png_of(rows, kPlayerColours, scale);
}

// An empty but valid zip archive (only the end-of-central-directory record), for the libraries.
inline std::string empty_jar() {
  return testing_support::build_zip({});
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

// The pairs of a form body or a query, in their order.
inline std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!s.empty()) {
    auto amp = s.find('&');
    auto part = s.substr(0, amp);
    auto eq = part.find('=');
    if (!part.empty())
      out.emplace_back(
          percent::form_decode(part.substr(0, eq)),
          eq == std::string_view::npos ? "" : percent::form_decode(part.substr(eq + 1)));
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
        {"1.20.1", "release"}, {"23w31a", "snapshot"}, {"1.20", "release"},
        {"1.19.4", "release"}, {"1.19.2", "release"},  {"1.18.2", "release"},
        {"1.17.1", "release"}, {"1.16.5", "release"}};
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

  // Services without a stand-in of their own: pointing them here keeps every request on
  // loopback (an area that serves one sets its address again).
  void rest() {
    for (auto [key, prefix] :
         std::vector<std::pair<const char*, const char*>>{{"fabric_meta", "/fabric"},
                                                          {"quilt_meta", "/quilt"},
                                                          {"forge_files", "/forge-files"},
                                                          {"forge_maven", "/forge-maven"},
                                                          {"neoforge_maven", "/neoforge"},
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
            r.path == "/_modrinth" || r.path == "/_players")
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
