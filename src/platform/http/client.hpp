#pragma once
// The launcher's HTTP client over libcurl.
//
// Every transfer is limited to http and https (also on redirects), follows at most 10 redirects,
// takes proxies from the usual environment variables, keeps no cookies, trusts the system's CA
// store and never logs headers or bodies. Limits, so that no server can hold a caller for ever
// or fill its memory: a connect timeout; a document (send()) ends after `document_timeout` in
// all and may not be larger than `max_document_bytes`; every transfer, file downloads included,
// ends when it moves fewer than `min_transfer_bytes` in `min_transfer_window`; a file download of
// the engine whose size is not known (platform::DownloadJob::size) ends at `max_file_bytes`, also
// when the server announces more or no length at all.
//
// Error texts (LauncherError::Http) name the address, and for a refused status the status:
//   "error sending request for url (<url>): <curl's reason>"
//   "HTTP status client error (404 Not Found) for url (<url>)"
//   "HTTP status server error (500 Internal Server Error) for url (<url>)"
//   "error reading response body for url (<url>): <curl's reason>"  (also a body shorter than
//                                                                    its Content-Length)
//   "error reading response body for url (<url>): response body larger than <n> bytes"
//                                                   (a document, or a file of unknown size)
//   "error decoding response body"
//
// A client is safe for concurrent use; its requests share one pool of connections, DNS answers
// and TLS sessions (also with the downloads of platform::DownloadSet).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/version.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A file from outside whose size is not known (a mod, a resource, a modpack's file) may not grow
// past 1 GiB on disk.
inline constexpr std::uint64_t kMaxFileBytes = 1ull << 30;

// "error reading response body for url (<url>): response body larger than <limit> bytes".
LauncherError too_large_error(const std::string& url, std::uint64_t limit);

struct Request {
  std::string method = "GET";
  std::string url;  // an address holding a NUL byte is malformed, never cut short
  Headers headers;
  std::string body;
  // False: a redirect is the answer itself (its status and Location header), not followed.
  bool follow_redirects = true;
};

struct Response {
  long status = 0;
  std::string url;  // the final address after redirects
  Headers headers;  // names as sent by the server
  std::string body;

  // The first header with this name, compared without case; empty when absent.
  std::string header(std::string_view name) const;
  // LauncherError::Http for 400..599, naming the url and the status; success otherwise.
  Status error_for_status() const;
  // The body parsed as JSON and read as T; failures are LauncherError::Http with
  // "error decoding response body".
  template <class T>
  Result<T> json() const {
    auto v = json::from_str<T>(body);
    if (!v) return LauncherError::http("error decoding response body");
    return std::move(v).value();
  }
};

struct ClientOptions {
  std::string user_agent = config::kUserAgent;
  std::chrono::milliseconds document_timeout{60'000};
  std::uint64_t max_document_bytes = 64ull << 20;
  std::uint64_t min_transfer_bytes = 1000;
  std::chrono::seconds min_transfer_window{30};
  std::uint64_t max_file_bytes = kMaxFileBytes;
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const ClientOptions& options() const { return options_; }

  // One request with the whole body in memory, under the document limits. Any status is a
  // success here: callers check it (error_for_status) where their rules say so.
  Result<Response> send(const Request& request);

  // A streamed request: `on_headers` sees the status and headers before any body byte, then
  // `on_chunk` sees the body piece by piece. Returning false from either aborts the transfer with
  // a LauncherError::Http. A body shorter than an announced Content-Length is an error.
  Result<long> stream(const Request& request,
                      const std::function<bool(long status, const Headers& headers)>& on_headers,
                      const std::function<bool(std::string_view chunk)>& on_chunk);

  // Shorthands.
  Result<Response> get(const std::string& url, Headers headers = {});

  // The curl state behind a client (platform/http/curl_common.hpp); shared with the downloads
  // still running on it.
  struct Impl;
  const std::shared_ptr<Impl>& impl() const { return impl_; }

 private:
  ClientOptions options_;
  std::shared_ptr<Impl> impl_;
};

// application/x-www-form-urlencoded text of the fields, in the order given.
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& fields);
// Percent-encodes everything but unreserved characters (percent::encode).
std::string url_encode(std::string_view s);

// A status of 200..299.
inline bool is_success(long status) {
  return status >= 200 && status <= 299;
}

// The canonical reason phrase of a status, e.g. "Not Found"; "<unknown status code>" otherwise.
const char* reason_phrase(long status);

// Success when libcurl's URL parser accepts the address; otherwise LauncherError::Other with the
// parser's message (also for an address holding a NUL byte).
Status check_url(const std::string& url);

// An address as libcurl reads it, so as the request would go out.
struct UrlParts {
  std::string scheme;     // lower case
  std::string host;       // an IPv6 address in brackets
  bool userinfo = false;  // a user name or password before the host
};
// The parts, or LauncherError::Other as check_url gives it.
Result<UrlParts> url_parts(const std::string& url);
// A Location header's address against the address that answered with it.
Result<std::string> resolve_url(const std::string& base, const std::string& reference);

// The body length that headers announce (Content-Length); none when absent or not a number.
std::optional<std::uint64_t> announced_length(const Headers& headers);

}  // namespace http
