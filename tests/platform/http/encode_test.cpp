// Percent and form encoding of the values put into addresses and request bodies.
#include <gtest/gtest.h>

#include "platform/http/client.hpp"

// The two encodings differ in three characters: a space becomes "%20" or "+", "~" is kept or
// becomes "%7E", and "*" becomes "%2A" or is kept. Other text is encoded byte by byte, so "ä"
// gives two escapes. Form pairs keep their order.
TEST(HttpEncoding, FormAndUrl) {
  struct Case {
    std::string in, url, form;
  } cases[] = {
      {"abcXYZ019", "abcXYZ019", "abcXYZ019"},
      {"-._~", "-._~", "-._%7E"},
      {"a b+c", "a%20b%2Bc", "a+b%2Bc"},
      {"*/?&=#", "%2A%2F%3F%26%3D%23", "*%2F%3F%26%3D%23"},
      {"ä", "%C3%A4", "%C3%A4"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::url_encode(c.in), c.url) << c.in;
    EXPECT_EQ(http::form_encode({{"k", c.in}}), "k=" + c.form) << c.in;
  }
  EXPECT_EQ(
      http::form_encode({{"client_id", "00ab"},
                         {"scope", "XboxLive.signin offline_access"},
                         {"redirect_uri", "https://x/y?z"}}),
      "client_id=00ab&scope=XboxLive.signin+offline_access&redirect_uri=https%3A%2F%2Fx%2Fy%3Fz");
  EXPECT_EQ(http::form_encode({}), "");
}
