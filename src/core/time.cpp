/*
 * Converts between UTC instants and RFC 3339 text by way of a day count from 1970-01-01. Parsing
 * reads the fields with a cursor, checks their ranges, and only then turns the date into days and
 * subtracts the zone offset; formatting goes the other way. Both rely on nanos lying in
 * 0..999'999'999 and counting forward from secs, also before 1970.
 */
#include "core/time.hpp"

#include <chrono>
#include <cstdio>
#include <limits>

#include "core/text.hpp"

namespace {

// Days since the epoch for a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1 and yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days. For 1970-01-01, y is 1969, era 4 and doe 135080, and
  // 584388 + 135080 - 719468 gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365; the last day of an era, 146096, becomes 145999
  // and so year 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so 10 and 11 are January and February, whose year is raised again
  // below.
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool leap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned days_in_month(int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, as it indexes the table.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// A read position in the text. A failed digits or eat leaves it where it was, so another form can
// be tried at the same place.
struct Cursor {
  std::string_view s;
  size_t i = 0;
  bool digits(size_t n, int& out) {
    if (i + n > s.size()) return false;
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
      char c = s[i + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    i += n;
    out = v;
    return true;
  }
  bool eat(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool done() const { return i >= s.size(); }
  char peek() const { return i < s.size() ? s[i] : '\0'; }
};

}  // namespace

UtcTime UtcTime::now() {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  UtcTime t;
  t.secs = ns / 1'000'000'000;
  int64_t rem = ns % 1'000'000'000;
  // Division rounds toward zero, so an instant before 1970 can leave a negative remainder: -1 ns
  // becomes secs -1 and nanos 999'999'999.
  if (rem < 0) {
    rem += 1'000'000'000;
    t.secs -= 1;
  }
  t.nanos = static_cast<uint32_t>(rem);
  return t;
}

std::string UtcTime::to_rfc3339() const {
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  // The same correction for days: secs -1 becomes day -1 with 86399 seconds, printed as
  // 1969-12-31T23:59:59Z.
  if (rem < 0) {
    rem += 86400;
    days -= 1;
  }
  int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d,
                static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60),
                static_cast<int>(rem % 60));
  std::string out = buf;
  if (nanos != 0) {
    char frac[16];
    if (nanos % 1'000'000 == 0)
      std::snprintf(frac, sizeof frac, ".%03u", nanos / 1'000'000);
    else if (nanos % 1'000 == 0)
      std::snprintf(frac, sizeof frac, ".%06u", nanos / 1'000);
    else
      std::snprintf(frac, sizeof frac, ".%09u", nanos);
    out += frac;
  }
  return out + "Z";
}

Result<UtcTime> UtcTime::parse(std::string_view text) {
  auto bad = [&] { return LauncherError::json("invalid date-time: " + std::string(text)); };
  Cursor c{text};
  int year, month, day, hour, minute, second;
  if (!c.digits(4, year) || !c.eat('-') || !c.digits(2, month) || !c.eat('-') || !c.digits(2, day))
    return bad();
  if (!(c.eat('T') || c.eat('t') || c.eat(' '))) return bad();
  if (!c.digits(2, hour) || !c.eat(':') || !c.digits(2, minute) || !c.eat(':') ||
      !c.digits(2, second))
    return bad();
  // The month is tested first because days_in_month uses it as an index.
  if (month < 1 || month > 12 || day < 1 ||
      static_cast<unsigned>(day) > days_in_month(year, static_cast<unsigned>(month)) || hour > 23 ||
      minute > 59 || second > 60)
    return bad();
  uint32_t nanos = 0;
  if (c.eat('.')) {
    size_t n = 0;
    while (!c.done() && std::isdigit(static_cast<unsigned char>(c.peek()))) {
      // Digits after the ninth are read but dropped, not rounded.
      if (n < 9) nanos = nanos * 10 + static_cast<uint32_t>(c.peek() - '0');
      ++n;
      ++c.i;
    }
    if (n == 0) return bad();
    // Scales a short fraction to nanoseconds: ".5" reads as 5 and becomes 500'000'000.
    for (size_t k = n; k < 9; ++k) nanos *= 10;
  }
  int64_t offset = 0;
  char z = c.peek();
  if (z == 'Z' || z == 'z') {
    ++c.i;
  } else if (text::ascii_lower(text.substr(c.i, 3)) == "utc") {
    c.i += 3;
  } else if (z == '+' || z == '-') {
    ++c.i;
    int oh, om;
    if (!c.digits(2, oh)) return bad();
    // The result is ignored because the colon is optional.
    c.eat(':');
    if (!c.digits(2, om)) return bad();
    if (oh > 23 || om > 59) return bad();
    // Local time is ahead of UTC for "+", so the offset is subtracted below: 10:00+02:00 is
    // 08:00Z.
    offset = (oh * 3600 + om * 60) * (z == '+' ? 1 : -1);
  } else {
    return bad();
  }
  while (!c.done()) {
    if (!text::is_ascii_white_space(c.peek())) return bad();
    ++c.i;
  }
  if (second == 60)
    second = 59, nanos = 999'999'999;  // leap second: the last representable instant
  UtcTime t;
  t.secs = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second - offset;
  t.nanos = nanos;
  return t;
}

UtcTime UtcTime::plus_seconds(int64_t s) const {
  UtcTime t = *this;
  // Compares against the limit less s, since adding first could overflow. nanos stays as it was
  // even when secs saturates.
  if (s > 0 && t.secs > std::numeric_limits<int64_t>::max() - s)
    t.secs = std::numeric_limits<int64_t>::max();
  else if (s < 0 && t.secs < std::numeric_limits<int64_t>::min() - s)
    t.secs = std::numeric_limits<int64_t>::min();
  else
    t.secs += s;
  return t;
}

namespace json {
Result<UtcTime> Reader<UtcTime>::read(const Value& v) {
  if (!v.is_string()) return invalid_type(v, "an RFC 3339 date-time string");
  return UtcTime::parse(v.s);
}
}  // namespace json
