#pragma once
// The launcher's HTTP client over libcurl.
//
// Every transfer is limited to http and https (also on redirects), follows at most 10 redirects,
// takes proxies from the usual environment variables, keeps no cookies, trusts the system's CA
// store, sets a connect timeout and a low-speed limit, and never logs headers or bodies.
//
// Error texts (LauncherError::Http) name the address, and for a refused status the status:
//   "error sending request for url (<url>): <curl's reason>"
//   "HTTP status client error (404 Not Found) for url (<url>)"
//   "HTTP status server error (500 Internal Server Error) for url (<url>)"
//   "error reading response body for url (<url>): <curl's reason>"  (also a body shorter than
//                                                                    its Content-Length)
//   "error decoding response body"
//
// A client is safe for concurrent use; its requests share one pool of connections, DNS answers
// and TLS sessions (also with the downloads of platform::DownloadSet).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/version.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;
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
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const ClientOptions& options() const { return options_; }

  // One request with the whole body in memory. Any status is a success here: callers check it
  // (error_for_status) where their rules say so.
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
// Percent-encodes everything but unreserved characters.
std::string url_encode(std::string_view s);

// The canonical reason phrase of a status, e.g. "Not Found"; "<unknown status code>" otherwise.
const char* reason_phrase(long status);

// Success when libcurl's URL parser accepts the address; otherwise LauncherError::Other with the
// parser's message.
Status check_url(const std::string& url);

}  // namespace http
