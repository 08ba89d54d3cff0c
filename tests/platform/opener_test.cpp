// The addresses the system browser or mail program may be handed, and the refusal of the rest.
#include "platform/opener.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Opener, OnlyMailTelAndWebAddresses) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://modrinth.com/mod/sodium", true},
      {"http://127.0.0.1:8080/", true},
      {"mailto:team@example.org", true},
      {"tel:0301234", true},
      {"tel:+49301234", false},  // no letter, digit or underscore after the scheme
      {"https://_x", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"zarvi://localhost/", false},
      {"HTTPS://example.org", false},
      {"https://", false},
      {"https:///x", false},
      {"mailto:?subject=x", false},
      {"tel:-1", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::opener_allows(c.url), c.allowed) << c.url;
  EXPECT_EQ(platform::open_url("file:///etc/passwd").error().text(),
            "Not allowed to open url file:///etc/passwd");
}

}  // namespace
