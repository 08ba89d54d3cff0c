#pragma once
// UTC instants with nanosecond precision, and their RFC 3339 text.
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/json_schema.hpp"

struct UtcTime {
  int64_t secs = 0;    // seconds since 1970-01-01T00:00:00Z
  uint32_t nanos = 0;  // 0..999'999'999

  static UtcTime now();
  auto operator<=>(const UtcTime&) const = default;

  // "2025-03-01T08:15:00Z", with no fraction or the fewest of 3, 6 or 9 digits that hold the
  // nanoseconds.
  std::string to_rfc3339() const;
  // Relaxed RFC 3339: "T", "t" or space; any fraction length (nine digits count); "Z", "z", "UTC"
  // in any case or a +hh:mm / +hhmm offset. Trailing white space is allowed, anything else is not.
  static Result<UtcTime> parse(std::string_view text);
  // Adds seconds, saturating instead of overflowing.
  UtcTime plus_seconds(int64_t s) const;
};

// A replaceable clock for code that compares against "now".
using Clock = std::function<UtcTime()>;

namespace json {
template <>
struct Reader<UtcTime> {
  static Result<UtcTime> read(const Value& v);
};
// Written as its RFC 3339 text.
template <>
struct Writer<UtcTime> {
  static Out write(const UtcTime& t) { return Out(t.to_rfc3339()); }
};
template <>
struct Describe<UtcTime> {
  static std::string type(Schema&) { return "string"; }
};
}  // namespace json
