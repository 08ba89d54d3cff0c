// Strict Base64 and the session-server records of the skin commands.
#include <gtest/gtest.h>

#include "skin/skin.hpp"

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
