// Percent and form encoding, and the URL check.
#include <curl/curl.h>

#include <string>
#include <string_view>

#include "platform/http/client.hpp"

namespace http {

namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Writes the high four bits first: byte 0xE9 gives 14 and 9, so "%E9". The unsigned parameter
// keeps the table index within 0 to 15.
void percent(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xf];
}

// The form serializer: alphanumerics and "*-._" stay, a space becomes "+".
void form_component(std::string& out, std::string_view s) {
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_')
      out += static_cast<char>(c);
    else if (c == ' ')
      out += '+';
    else
      percent(out, c);
  }
}

}  // namespace

// The fields {"a b", "1&2"} and {"c", ""} give "a+b=1%262&c=".
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    // Even a field with empty name and value leaves "=" in `out`, so the text is empty only before
    // the first field.
    if (!out.empty()) out += '&';
    form_component(out, k);
    out += '=';
    form_component(out, v);
  }
  return out;
}

// Unlike the form encoding, a space becomes "%20" here and "*" becomes "%2A".
std::string url_encode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (is_unreserved(c))
      out += static_cast<char>(c);
    else
      percent(out, c);
  }
  return out;
}

Status check_url(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return LauncherError::other("out of memory");
  // With no flags set, curl does not guess a scheme, so "example.com" alone is refused.
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
  // The result code does not depend on the handle, which can be freed before the message is looked
  // up.
  curl_url_cleanup(u);
  if (rc != CURLUE_OK) return LauncherError::other(curl_url_strerror(rc));
  return {};
}

}  // namespace http
