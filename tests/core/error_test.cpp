// The error texts the player sees, and RFC 3339 time stamps as written and read.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"
#include "core/time.hpp"

namespace {

TEST(LauncherError, TextOfEveryVariant) {
  struct Row {
    LauncherError error;
    LauncherError::Kind kind;
    const char* text;
  };
  const Row rows[] = {
      {LauncherError::io_errno(ENOENT), LauncherError::Kind::Io,
       "io: No such file or directory (os error 2)"},
      {LauncherError::io_other("background task failed"), LauncherError::Kind::Io,
       "io: background task failed"},
      {LauncherError::http("HTTP status client error (404 Not Found) for url (http://h/x)"),
       LauncherError::Kind::Http,
       "http: HTTP status client error (404 Not Found) for url (http://h/x)"},
      {LauncherError::json("missing field `id`"), LauncherError::Kind::Json,
       "json: missing field `id`"},
      {LauncherError::zip("invalid Zip archive"), LauncherError::Kind::Zip,
       "zip: invalid Zip archive"},
      {LauncherError::auth("no xui claim"), LauncherError::Kind::Auth, "auth: no xui claim"},
      {LauncherError::auth_declined(), LauncherError::Kind::AuthDeclined, "auth declined"},
      {LauncherError::auth_expired(), LauncherError::Kind::AuthExpired, "auth expired"},
      {LauncherError::no_account(), LauncherError::Kind::NoAccount, "no account selected"},
      {LauncherError::instance_not_found("abc"), LauncherError::Kind::InstanceNotFound,
       "instance not found: abc"},
      // Payloads are inserted unchanged: no quoting, no trimming.
      {LauncherError::instance_not_found(" a\"b "), LauncherError::Kind::InstanceNotFound,
       "instance not found:  a\"b "},
      {LauncherError::version_not_found("1.99"), LauncherError::Kind::VersionNotFound,
       "version not found: 1.99"},
      {LauncherError::no_java(), LauncherError::Kind::NoJava, "no compatible java found"},
      {LauncherError::hash_mismatch("/data/libraries/a.jar"), LauncherError::Kind::HashMismatch,
       "hash mismatch for /data/libraries/a.jar"},
      {LauncherError::other("xdg-open: gone"), LauncherError::Kind::Other, "xdg-open: gone"},
      {LauncherError::other(""), LauncherError::Kind::Other, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.error.kind(), r.kind);
    EXPECT_EQ(r.error.text(), r.text);
    // The JSON form is one string holding the text, never an object.
    EXPECT_EQ(json::dump_compact(json::Out(r.error.text())), json::dump_compact(json::Out(r.text)));
  }
  EXPECT_EQ(json::dump_compact(json::Out(LauncherError::auth_expired().text())),
            "\"auth expired\"");
  EXPECT_EQ(json::dump_compact(json::Out(LauncherError::other("").text())), "\"\"");
}

TEST(LauncherError, MissingFileReadThroughTheIoConversion) {
  auto r = fsx::read_file("/nonexistent-zarvi/file.json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "io: No such file or directory (os error 2)");
  EXPECT_EQ(r.error().os_code(), ENOENT);
}

TEST(LauncherError, DebugFormNamesTheVariantAndPayload) {
  EXPECT_NE(LauncherError::io_errno(EISDIR).debug().find("Io"), std::string::npos);
  EXPECT_NE(LauncherError::io_errno(EISDIR).debug().find("21"), std::string::npos);
  EXPECT_EQ(LauncherError::hash_mismatch("/a").debug(), "HashMismatch { file: \"/a\" }");
  EXPECT_EQ(LauncherError::no_java().debug(), "NoJava");
}

UtcTime at(int64_t secs, uint32_t nanos) {
  return UtcTime{secs, nanos};
}

constexpr int64_t k20250301T081500 = 1740816900;

TEST(Rfc3339, WritesTheFewestFractionDigitsThatHoldTheNanoseconds) {
  struct Row {
    UtcTime t;
    const char* text;
  };
  const Row rows[] = {
      {at(0, 0), "1970-01-01T00:00:00Z"},
      {at(k20250301T081500, 0), "2025-03-01T08:15:00Z"},
      {at(k20250301T081500, 123'000'000), "2025-03-01T08:15:00.123Z"},
      {at(k20250301T081500, 250'000'000), "2025-03-01T08:15:00.250Z"},
      {at(k20250301T081500, 120'000), "2025-03-01T08:15:00.000120Z"},
      {at(k20250301T081500, 250'125'000), "2025-03-01T08:15:00.250125Z"},
      {at(k20250301T081500, 123'456'789), "2025-03-01T08:15:00.123456789Z"},
      {at(k20250301T081500, 1), "2025-03-01T08:15:00.000000001Z"},
      {at(951782400, 0), "2000-02-29T00:00:00Z"},
      {at(253402300799, 999'999'999), "9999-12-31T23:59:59.999999999Z"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.t.to_rfc3339(), r.text);
}

TEST(Rfc3339, ReadsTheRelaxedFormAndConvertsToUtc) {
  struct Row {
    const char* in;
    const char* out;  // written back; nullptr: refused
  };
  const Row rows[] = {
      {"2024-05-01T10:00:00+02:00", "2024-05-01T08:00:00Z"},
      {"2024-05-01T10:00:00+0200", "2024-05-01T08:00:00Z"},
      {"2024-05-01T02:30:00-05:30", "2024-05-01T08:00:00Z"},
      {"2024-05-01T00:30:00+01:00", "2024-04-30T23:30:00Z"},
      {"2024-05-01t08:00:00Z", "2024-05-01T08:00:00Z"},
      {"2024-05-01 08:00:00Z", "2024-05-01T08:00:00Z"},
      {"2024-05-01T08:00:00z", "2024-05-01T08:00:00Z"},
      {"2024-05-01T08:00:00UTC", "2024-05-01T08:00:00Z"},
      {"2024-05-01T08:00:00utc", "2024-05-01T08:00:00Z"},
      {"2024-05-01T08:00:00Z  ", "2024-05-01T08:00:00Z"},
      {"2024-05-01T08:00:00.5Z", "2024-05-01T08:00:00.500Z"},
      {"2024-05-01T08:00:00.000120Z", "2024-05-01T08:00:00.000120Z"},
      // Twelve fraction digits: the first nine count.
      {"2024-05-01T08:00:00.123456789999Z", "2024-05-01T08:00:00.123456789Z"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
      // No zone, or anything but white space after it, is refused.
      {"2024-05-01T08:00:00", nullptr},
      {"2024-05-01T08:00:00.123", nullptr},
      {"2024-05-01T08:00:00Zx", nullptr},
      {"2024-05-01", nullptr},
      {"2024-05-01X08:00:00Z", nullptr},
      {"2024-05-01T08:00:00.Z", nullptr},
      {"2024-05-01T08:00:00+2:00", nullptr},
      {"2024-13-01T08:00:00Z", nullptr},
      {"2023-02-29T08:00:00Z", nullptr},
      {"2024-05-01T24:00:00Z", nullptr},
      {"", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.in);
    auto t = UtcTime::parse(r.in);
    if (r.out) {
      ASSERT_TRUE(t.ok()) << t.error().text();
      EXPECT_EQ(t->to_rfc3339(), r.out);
    } else {
      ASSERT_FALSE(t.ok()) << t->to_rfc3339();
      EXPECT_EQ(t.error().text(), std::string("json: invalid date-time: ") + r.in);
    }
  }
}

TEST(Rfc3339, NowRoundTripsAndOrders) {
  UtcTime now = UtcTime::now();
  auto back = UtcTime::parse(now.to_rfc3339());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, now);
  EXPECT_LT(now, now.plus_seconds(1));
  EXPECT_LT(at(5, 1), at(5, 2));
}

}  // namespace
