#pragma once
// Internals shared by the HTTP client and the download engine: the per-client curl share handle
// and the transfer settings every easy handle gets. Not for use outside src/platform/.
#include <curl/curl.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/http/client.hpp"

namespace http {

struct Client::Impl {
  explicit Impl(ClientOptions options);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // An easy handle with every setting of this client applied, from the idle pool when one is
  // there; give it back with release().
  CURL* acquire();
  void release(CURL* h);

  ClientOptions options;
  CURLSH* share = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];

 private:
  std::mutex pool_mu_;
  std::vector<CURL*> idle_;
};

namespace detail {

// curl_global_init and SIGPIPE ignored, once per process.
void global_init();

// "error sending request for url (<url>): <reason>", the reason from the error buffer when it
// holds one, else curl's text for the code.
LauncherError send_error(const std::string& url, CURLcode code, const char* errbuf);
// "error reading response body for url (<url>): <reason>".
LauncherError body_error(const std::string& url, CURLcode code, const char* errbuf);

}  // namespace detail
}  // namespace http
