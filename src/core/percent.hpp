#pragma once
// Percent encoding (RFC 3986) and its decoding, also for form bodies and queries.
#include <string>
#include <string_view>

namespace percent {

// Every byte but ASCII letters, digits and "-._~" as "%XX" with upper-case digits.
std::string encode(std::string_view s);
// Each "%XX" with two hexadecimal digits becomes its byte; anything else, an incomplete or
// malformed escape included, stays as it is. The result is bytes, not checked as UTF-8.
std::string decode(std::string_view s);
// As decode, and "+" becomes a space (application/x-www-form-urlencoded).
std::string form_decode(std::string_view s);

}  // namespace percent
