// Percent and form encoding, and the URL check.
#include <curl/curl.h>
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <string>
#include <string_view>

#include "core/hex.hpp"
#include "core/percent.hpp"
#include "platform/http/client.hpp"

namespace http {

namespace {

// The form serializer: alphanumerics and "*-._" stay, a space becomes "+".
void form_component(std::string& out, std::string_view s) {
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_')
      out += static_cast<char>(c);
    else if (c == ' ')
      out += '+';
    else {
      out += '%';
      hex::append(out, c, /*upper=*/true);
    }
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

std::string url_encode(std::string_view s) {
  return percent::encode(s);
}

namespace {

struct Url {
  CURLU* u = curl_url();
  ~Url() { curl_url_cleanup(u); }
  // A NUL byte would end the text libcurl sees, so that it read another address.
  Status set(const std::string& url) {
    if (!u) return LauncherError::other("out of memory");
    CURLUcode rc = url.find('\0') != std::string::npos
                       ? CURLUE_MALFORMED_INPUT
                       : curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
    if (rc != CURLUE_OK) return LauncherError::other(curl_url_strerror(rc));
    return {};
  }
  std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
    char* v = nullptr;
    if (curl_url_get(u, part, &v, flags) != CURLUE_OK || !v) return std::nullopt;
    std::string out(v);
    curl_free(v);
    return out;
  }
};

}  // namespace

Status check_url(const std::string& url) {
  return Url().set(url);
}

Result<UrlParts> url_parts(const std::string& url) {
  Url u;
  TRY_VOID(u.set(url));
  UrlParts parts;
  parts.scheme = u.get(CURLUPART_SCHEME).value_or("");
  for (char& c : parts.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  parts.host = u.get(CURLUPART_HOST).value_or("");
  parts.userinfo = u.get(CURLUPART_USER).has_value() || u.get(CURLUPART_PASSWORD).has_value();
  return parts;
}

Result<std::string> resolve_url(const std::string& base, const std::string& reference) {
  Url u;
  TRY_VOID(u.set(base));
  if (reference.find('\0') != std::string::npos ||
      curl_url_set(u.u, CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK)
    return LauncherError::other("bad redirect address: " + reference);
  auto out = u.get(CURLUPART_URL);
  if (!out) return LauncherError::other("bad redirect address: " + reference);
  return *out;
}

std::optional<std::uint64_t> announced_length(const Headers& headers) {
  for (const auto& [k, v] : headers) {
    if (k.size() != 14 || strncasecmp(k.data(), "Content-Length", 14) != 0) continue;
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    errno = 0;
    unsigned long long n = std::strtoull(v.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

}  // namespace http
