#pragma once
// Case mapping of UTF-8 text for the tuning rules (mod names, pack names, adapter names).
#include <string>
#include <string_view>

namespace tuning {

// Every code point mapped to its lower-case (upper-case) form by the Unicode case tables; the
// input must be valid UTF-8 (invalid bytes pass through unchanged).
std::string to_lower(std::string_view utf8);
std::string to_upper(std::string_view utf8);

}  // namespace tuning
