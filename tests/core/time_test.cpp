// RFC 3339 time stamps as written and read.
#include "core/time.hpp"

#include <gtest/gtest.h>

namespace {

// Builds a time from whole seconds since 1970-01-01T00:00:00Z and the nanoseconds within that
// second.
UtcTime at(int64_t secs, uint32_t nanos) {
  return UtcTime{secs, nanos};
}

// The second count of 2025-03-01T08:15:00Z. Rows that share it differ in their nanoseconds alone,
// so their texts isolate the fraction rule.
constexpr int64_t k20250301T081500 = 1740816900;

// A fraction has zero, three, six or nine digits, the shortest of these that loses nothing. Zeros
// inside a group of three stay: 250'000'000 gives .250, not .25, and 120'000 needs six digits,
// .000120.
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

// The offset is subtracted to reach UTC: 10:00 at +02:00 becomes 08:00, and 00:30 at +01:00 on 1
// May becomes 23:30 on 30 April, so the shift has to carry into the date.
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
      // ASSERT leaves the test here, because the next line reads the value and there is none after
      // a refusal.
      ASSERT_TRUE(t.ok()) << t.error().text();
      EXPECT_EQ(t->to_rfc3339(), r.out);
    } else {
      ASSERT_FALSE(t.ok()) << t->to_rfc3339();
      // The message ends with the input unchanged, so for the empty input it stops right after the
      // colon and space.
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
  // Both times lie in the same second, so the order has to come from the nanoseconds.
  EXPECT_LT(at(5, 1), at(5, 2));
}

}  // namespace
