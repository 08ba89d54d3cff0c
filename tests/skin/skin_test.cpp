// Strict Base64, the session-server records, and skin_current, skin_upload and skin_reset against
// loopback session and Minecraft services.
#include "skin/skin.hpp"

#include <gtest/gtest.h>

#include "config/version.hpp"
#include "support/auth_fakes.hpp"
#include "support/raw_capture.hpp"
#include "support/state_fixture.hpp"

TEST(Base64, StrictDecoding) {
  struct Case {
    std::string in;
    std::string out_or_error;
    bool ok;
  } cases[] = {
      {"", "", true},
      {"Zg==", "f", true},
      {"Zm8=", "fo", true},
      {"Zm9v", "foo", true},
      {"Zm9vYmFy", "foobar", true},
      {"+/+/", "\xfb\xff\xbf", true},
      {"Zg", "Invalid padding", false},
      {"Zm8", "Invalid padding", false},
      {"Zm9vYg", "Invalid padding", false},
      {"Zm8==", "Invalid symbol 61, offset 3.", false},
      {"Zg=", "Invalid padding", false},
      {"Z===", "Invalid symbol 61, offset 1.", false},
      {"====", "Invalid symbol 61, offset 0.", false},
      {"Zg=a", "Invalid symbol 61, offset 2.", false},
      {"Zg==Zg==", "Invalid symbol 61, offset 2.", false},
      {"Zm9vY", "Invalid input length: 5", false},
      {"Zm9v\n", "Invalid symbol 10, offset 4.", false},
      {"Zm 9v", "Invalid symbol 32, offset 2.", false},
      {"Zm9v Zm9v", "Invalid symbol 32, offset 4.", false},
      {"Zh==", "Invalid last symbol 104, offset 1.", false},
      {"Zm9=", "Invalid last symbol 57, offset 2.", false},
      {"data:image/png;base64,iVBORw0KGgo=", "Invalid symbol 58, offset 4.", false},
      {"Zm9v-_==", "Invalid symbol 45, offset 4.", false},
  };
  for (const auto& c : cases) {
    auto r = skin::base64_decode(c.in);
    ASSERT_EQ(r.ok(), c.ok) << c.in;
    if (c.ok)
      EXPECT_EQ(*r, c.out_or_error) << c.in;
    else
      EXPECT_EQ(r.error().payload(), c.out_or_error) << c.in;
  }
}

TEST(SkinRecords, ArrayFormsAndMessages) {
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  } cases[] = {
      {R"({"textures":{"SKIN":{"url":"u","metadata":{"model":"slim"}},"CAPE":{}}})", ""},
      {R"([[["u"]]])", ""},
      {R"([[["u",["slim"]]]])", ""},
      {R"([[null]])", ""},
      {R"({"textures":{}})", ""},
      {R"([[]])", "invalid length 0, expected struct Textures with 1 element"},
      {R"([[[]]])", "invalid length 0, expected struct SkinTexture with 2 elements"},
      {R"([])", "invalid length 0, expected struct TexturesPayload with 1 element"},
      {R"({"textures":{"SKIN":{"metadata":{}}}})", "missing field `url`"},
      {R"({"textures":{"SKIN":{"url":"a","url":"b"}}})", "duplicate field `url`"},
      {R"({"textures":"x"})", "invalid type: string \"x\", expected struct Textures"},
  };
  for (const auto& c : cases) {
    auto r = json::from_str<skin::TexturesPayload>(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.text << ": " << r.error().text();
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error().payload(), c.error) << c.text;
    }
  }
  auto p = json::from_str<skin::SessionProfile>(R"([[]])");
  ASSERT_TRUE(p.ok());
  auto short_profile = json::from_str<skin::SessionProfile>(R"([])");
  ASSERT_FALSE(short_profile.ok());
  EXPECT_EQ(short_profile.error().payload(),
            "invalid length 0, expected struct SessionProfile with 1 element");
  auto short_prop = json::from_str<skin::SessionProfile>(R"([[["textures"]]])");
  ASSERT_FALSE(short_prop.ok());
  EXPECT_EQ(short_prop.error().payload(),
            "invalid length 1, expected struct SessionProperty with 2 elements");
}

using namespace testing_support;

namespace {

const std::string kId = "0123456789abcdef0123456789abcdef";
const std::string kUuid = "01234567-89ab-cdef-0123-456789abcdef";

std::string b64(const std::string& in) {
  return testing_support::base64_encode(in);
}

struct Env {
  MsFakes f;
  StateDir dir;

  explicit Env(UtcTime expiry = UtcTime{4'000'000'000, 0}) {
    auth::AccountStore s;
    s.upsert({kUuid, "Steve", "mc-stored", expiry, "ms-stored"});
    EXPECT_TRUE(s.save(dir.paths()).ok());
    EXPECT_TRUE(dir.start(f.endpoints));
  }
  void profile(const std::string& properties) {
    f.srv.add_json(std::string(kSession) + "/session/minecraft/profile/" + kId,
                   R"({"id":")" + kId + R"(","name":"Steve","properties":)" + properties + "}");
  }
  static std::string textures(const std::string& payload) {
    return R"([{"name":"textures","value":")" + b64(payload) + R"(","signature":"sig"}])";
  }
  Reply run(const std::string& name, const nlohmann::json& args) {
    return call(dir.state(), name, args.dump());
  }
};

}  // namespace

TEST(SkinCurrent, ReadsTheTexturesProperty) {
  const std::string skin =
      R"({"timestamp":1,"profileId":"x","textures":{"SKIN":{"url":"http://t/s")";
  struct Case {
    const char* name;
    std::string properties;
    std::string answer;
  } cases[] = {
      {"classic", Env::textures(skin + R"(},"CAPE":{"url":"c"}}})"),
       R"({"url":"http://t/s","variant":"classic"})"},
      {"slim", Env::textures(skin + R"(,"metadata":{"model":"slim"}}}})"),
       R"({"url":"http://t/s","variant":"slim"})"},
      {"SLIM", Env::textures(skin + R"(,"metadata":{"model":"SLIM"}}}})"),
       R"({"url":"http://t/s","variant":"classic"})"},
      {"no model", Env::textures(skin + R"(,"metadata":{}}}})"),
       R"({"url":"http://t/s","variant":"classic"})"},
      {"no skin", Env::textures(R"({"textures":{"CAPE":{"url":"c"}}})"), "null"},
      {"no textures", R"([{"name":"Textures","value":"e30="}])", "null"},
      {"first of two",
       R"([{"name":"textures","value":")" + b64(R"({"textures":{"SKIN":{"url":"one"}}})") +
           R"("},{"name":"textures","value":"!"}])",
       R"({"url":"one","variant":"classic"})"},
  };
  for (auto& c : cases) {
    Env e;
    e.profile(c.properties);
    for (const std::string& uuid : {kUuid, kId}) {
      auto r = e.run("skin_current", {{"uuid", uuid}});
      ASSERT_TRUE(r.ok) << c.name << ": " << r.json;
      EXPECT_EQ(r.json, c.answer) << c.name;
    }
    auto reqs = e.f.srv.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].target, std::string(kSession) + "/session/minecraft/profile/" + kId);
    EXPECT_EQ(reqs[0].header("Authorization"), "");
    EXPECT_EQ(reqs[0].header("User-Agent"), config::kUserAgent);
  }
}

TEST(SkinCurrent, Failures) {
  struct Case {
    const char* name;
    std::function<void(Env&)> setup;
    bool ok;
    std::string answer;  // the JSON answer, or a prefix of the error text
  } cases[] = {
      {"not found", [](Env&) {}, true, "null"},
      {"server error",
       [](Env& e) {
         e.profile("[]");
         e.f.srv.set_status(std::string(kSession) + "/session/minecraft/profile/" + kId, 500);
       },
       true, "null"},
      {"padding removed", [](Env& e) { e.profile(R"([{"name":"textures","value":"e30"}])"); },
       false, "textures base64: Invalid padding"},
      {"not json inside", [](Env& e) { e.profile(R"([{"name":"textures","value":"eA=="}])"); },
       false, "json: "},
      {"not a payload", [](Env& e) { e.profile(R"([{"name":"textures","value":"e30="}])"); }, false,
       "json: missing field `textures`"},
      {"not a profile", [](Env& e) { e.profile(R"({"x":1})"); }, false,
       "http: error decoding response body"},
  };
  for (auto& c : cases) {
    Env e;
    c.setup(e);
    auto r = e.run("skin_current", {{"uuid", kUuid}});
    ASSERT_EQ(r.ok, c.ok) << c.name << ": " << r.json;
    if (c.ok)
      EXPECT_EQ(r.json, c.answer) << c.name;
    else
      EXPECT_EQ(r.error().substr(0, c.answer.size()), c.answer) << c.name;
  }
}

TEST(SkinCurrent, OnlyAProfileIdReachesTheAddress) {
  Env e;
  for (std::string bad :
       {"../../x", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeg",
        "0123456789abcdef0123456789abcdef0", "", "0123456789abcdef/123456789abcdef"}) {
    auto r = e.run("skin_current", {{"uuid", bad}});
    ASSERT_TRUE(r.ok) << bad;
    EXPECT_EQ(r.json, "null") << bad;
  }
  EXPECT_TRUE(e.f.srv.requests().empty());
}

TEST(SkinUpload, SendsTheImageAsMultipartWithTheBearerToken) {
  for (const std::string& png : {std::string("\x89PNG\r\n\x1a\n\0\x01\xff", 11), std::string()}) {
    Env e;
    RawCapture raw;  // keeps the multipart body as sent
    e.dir.state().endpoints = std::make_shared<const Endpoints>([&] {
      Endpoints changed = *e.dir.state().endpoints;
      changed.mc_services = raw.url("/mc");
      return changed;
    }());
    auto r = e.run("skin_upload", {{"uuid", kUuid}, {"variant", "slim"}, {"pngBase64", b64(png)}});
    ASSERT_TRUE(r.ok) << r.json;
    EXPECT_EQ(r.json, "null");
    auto [head, body] = raw.request();
    EXPECT_EQ(head.rfind("POST /mc/minecraft/profile/skins HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nAuthorization: Bearer mc-stored\r\n"), std::string::npos) << head;
    const std::string marker = "\r\nContent-Type: multipart/form-data; boundary=";
    auto at = head.find(marker);
    ASSERT_NE(at, std::string::npos) << head;
    const std::string boundary =
        head.substr(at + marker.size(), head.find("\r\n", at + 2) - at - marker.size());
    EXPECT_EQ(body,
              "--" + boundary +
                  "\r\nContent-Disposition: form-data; name=\"variant\"\r\n\r\n"
                  "slim\r\n--" +
                  boundary +
                  "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n"
                  "Content-Type: image/png\r\n\r\n" +
                  png + "\r\n--" + boundary + "--\r\n");
  }
}

TEST(SkinUploadAndReset, Refusals) {
  struct Case {
    const char* name;
    std::string command;
    std::string uuid;
    std::string png;
    std::function<void(Env&)> setup;
    std::string error;
    size_t skin_requests;
  } cases[] = {
      {"unknown uuid", "skin_upload", "nope", "!!", nullptr, "no account selected", 0},
      {"stored uuid without dashes", "skin_upload", kId, "", nullptr, "no account selected", 0},
      {"reset without dashes", "skin_reset", kId, "", nullptr, "no account selected", 0},
      {"data url", "skin_upload", kUuid, "data:image/png;base64,iVBORw0KGgo=", nullptr,
       "bad base64: Invalid symbol 58, offset 4.", 0},
      {"upload refused", "skin_upload", kUuid, "",
       [](Env& e) {
         e.f.srv.add_file(kSkinsPath, "bad image");
         e.f.srv.set_status(kSkinsPath, 400);
       },
       "Skin-Upload fehlgeschlagen (400 Bad Request): bad image", 1},
      {"reset refused", "skin_reset", kUuid, "",
       [](Env& e) {
         e.f.srv.add_file(kSkinActivePath, "oops");
         e.f.srv.set_status(kSkinActivePath, 500);
       },
       "Skin-Reset fehlgeschlagen (500 Internal Server Error): oops", 1},
  };
  for (auto& c : cases) {
    Env e;
    if (c.setup) c.setup(e);
    nlohmann::json args = {{"uuid", c.uuid}};
    if (c.command == "skin_upload") args.update({{"variant", "classic"}, {"pngBase64", c.png}});
    auto r = e.run(c.command, args);
    ASSERT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
    EXPECT_EQ(e.f.srv.count(kSkinsPath) + e.f.srv.count(kSkinActivePath), c.skin_requests)
        << c.name;
  }
}

TEST(SkinReset, DeletesWithTheRefreshedToken) {
  Env e(UtcTime{1'000'000'000, 0});  // long expired
  e.f.srv.add_file(kSkinActivePath, "");
  auto r = e.run("skin_reset", {{"uuid", kUuid}});
  ASSERT_TRUE(r.ok) << r.json;
  auto reqs = e.f.requests_to(kSkinActivePath);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "DELETE");
  EXPECT_EQ(reqs[0].header("Authorization"), "Bearer mc-token-2");
  EXPECT_EQ(reqs[0].body, "");
  // The refresh was saved before the skin request.
  auto file = nlohmann::json::parse(read_text(e.dir.root() / "accounts.json"));
  EXPECT_EQ(file["accounts"][0]["mc_access_token"], "mc-token-2");
  EXPECT_EQ(e.f.paths().front(), kTokenPath);
}
