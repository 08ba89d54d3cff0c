// The reason phrase of a status: the first and last codes that have one, the common ones, the odd
// spellings, and the numbers between and around them, which have none.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/http/client.hpp"

namespace {

TEST(ReasonPhrase, Table) {
  const std::string none = "<unknown status code>";
  struct Case {
    long status;
    std::string text;
  } cases[] = {
      {100, "Continue"},
      {102, "Processing"},
      {200, "OK"},
      {203, "Non Authoritative Information"},
      {207, "Multi-Status"},
      {226, "IM Used"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {304, "Not Modified"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {414, "URI Too Long"},
      {418, "I'm a teapot"},
      {429, "Too Many Requests"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
      // Between and around the codes that have a phrase.
      {LONG_MIN, none},
      {-404, none},
      {0, none},
      {99, none},
      {103, none},
      {199, none},
      {209, none},
      {225, none},
      {227, none},
      {299, none},
      {306, none},
      {309, none},
      {399, none},
      {419, none},
      {420, none},
      {425, none},
      {427, none},
      {430, none},
      {450, none},
      {452, none},
      {499, none},
      {509, none},
      {512, none},
      {599, none},
      {600, none},
      {404404, none},
      {LONG_MAX, none},
  };
  for (const auto& c : cases) EXPECT_EQ(http::reason_phrase(c.status), c.text) << c.status;
}

}  // namespace
