// The HTTP client over libcurl: one share handle per client (connections, DNS answers, TLS
// sessions), a small pool of idle easy handles, and the transfer limits every request gets.
#include "platform/http/client.hpp"

#include <signal.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/http/curl_common.hpp"

namespace http {

namespace {

constexpr long kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 30;
constexpr size_t kIdleHandles = 32;

// curl names the kind of shared data, and each kind has its own mutex, so a DNS lookup does not
// hold up the connection cache. The access mode is ignored: readers lock exclusively too.
void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<Client::Impl*>(user)->locks[data].lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
  static_cast<Client::Impl*>(user)->locks[data].unlock();
}

// Runs on every acquire(), because the reset of a reused handle wipes all of these options.
void apply_settings(CURL* h, const Client::Impl& impl) {
  curl_easy_setopt(h, CURLOPT_SHARE, impl.share);
  curl_easy_setopt(h, CURLOPT_USERAGENT, impl.options.user_agent.c_str());
  // Without this curl may use signals for its timeouts, which does not work in a program with
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  // Fewer than min_transfer_bytes in the window: curl judges the average rate over the window.
  const long window =
      std::max<long>(1, static_cast<long>(impl.options.min_transfer_window.count()));
  // Rounded up so that the window total is not undercut: 1000 bytes in 30 seconds gives 34 bytes a
  // second, where rounding down to 33 would let 990 bytes pass.
  const long rate = static_cast<long>((impl.options.min_transfer_bytes + window - 1) / window);
  // At least 1, since a limit of 0 would switch curl's speed check off.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, std::max<long>(1, rate));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, window);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  // Idle connections kept for reuse across the requests sharing this client.
  curl_easy_setopt(h, CURLOPT_MAXCONNECTS, 64L);
}

// Collects the headers of the last response; a redirect's headers are dropped when the next
// status line arrives.
struct HeaderSink {
  Headers headers;
  // curl passes one whole header line per call and ends the transfer if the returned count
  // differs, so ignored lines return their full size too.
  static size_t on_line(char* data, size_t size, size_t n, void* user) {
    auto* self = static_cast<HeaderSink*>(user);
    std::string_view line(data, size * n);
    if (line.starts_with("HTTP/")) {
      self->headers.clear();
      return size * n;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    auto colon = line.find(':');
    // Skips the blank line that ends the headers and anything else without a name before the
    // colon.
    if (colon == std::string_view::npos || colon == 0) return size * n;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Names keep the case the server sent and repeated headers stay separate entries in order of
    // arrival. "Content-Type:  text/html" is stored as "Content-Type" and "text/html".
    self->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return size * n;
  }
};

// The request line, headers and body of one request on an easy handle. The returned list must
// outlive the transfer.
curl_slist* prepare(CURL* h, const Request& r) {
  curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
  if (!r.follow_redirects) curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  if (r.method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (r.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    if (r.method == "POST") {
      curl_easy_setopt(h, CURLOPT_POST, 1L);
    } else {
      // Changes only the method word; the POSTFIELDS options below are what make curl send a body.
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    // The explicit size lets a body contain zero bytes; without it curl would measure the text up
    // to the first one.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    // curl keeps this pointer without copying the data, so the Request must stay alive and
    // unchanged until the transfer ends.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.body.data());
  }
  curl_slist* list = nullptr;
  // No "Expect: 100-continue" round trip before larger bodies.
  list = curl_slist_append(list, "Expect:");
  for (const auto& [name, value] : r.headers) {
    // "Name;" is how curl sends a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    list = curl_slist_append(list, line.c_str());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
  return list;
}

// Borrows an easy handle for one request and returns it on every exit path. curl holds the address
// of errbuf, so this object must stay where it was built. `impl` is declared before `h` because
// acquiring the handle needs it.
struct Handle {
  std::shared_ptr<Client::Impl> impl;
  CURL* h;
  curl_slist* list = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  Handle(std::shared_ptr<Client::Impl> i, const Request& r)
      : impl(std::move(i)), h(impl->acquire()) {
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    list = prepare(h, r);
  }
  ~Handle() {
    curl_slist_free_all(list);
    impl->release(h);
  }
};

// The URL of the last request after redirects. The text belongs to the handle, so it is copied
// before the handle goes back to the pool.
std::string effective_url(CURL* h, const std::string& fallback) {
  char* u = nullptr;
  curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &u);
  return u ? std::string(u) : fallback;
}

}  // namespace

namespace detail {

// Must run before any other curl call, which is why the Impl constructor starts with it. Later
// clients find the work done; ignoring SIGPIPE affects the whole process.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Every handle runs with CURLOPT_NOSIGNAL, so a peer closing a socket must not end the
    // process.
    signal(SIGPIPE, SIG_IGN);
  });
}

namespace {
// curl fills the buffer only when it has details to give. It starts out empty, and then the
// general text for the code is used.
std::string reason_of(CURLcode code, const char* errbuf) {
  if (errbuf && errbuf[0]) {
    std::string s(errbuf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  return curl_easy_strerror(code);
}
}  // namespace

LauncherError send_error(const std::string& url, CURLcode code, const char* errbuf) {
  return LauncherError::http("error sending request for url (" + url +
                             "): " + reason_of(code, errbuf));
}

LauncherError body_error(const std::string& url, CURLcode code, const char* errbuf) {
  return LauncherError::http("error reading response body for url (" + url +
                             "): " + reason_of(code, errbuf));
}

}  // namespace detail

Client::Impl::Impl(ClientOptions o) : options(std::move(o)) {
  detail::global_init();
  share = curl_share_init();
  if (!share) std::abort();
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lock_share);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlock_share);
  // The lock callbacks get this address back, so the Impl must not move while the share exists.
  curl_share_setopt(share, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

Client::Impl::~Impl() {
  // Handles go first: curl refuses to clean up a share that an easy handle still uses.
  for (CURL* h : idle_) curl_easy_cleanup(h);
  curl_share_cleanup(share);
}

CURL* Client::Impl::acquire() {
  CURL* h = nullptr;
  {
    std::lock_guard lk(pool_mu_);
    if (!idle_.empty()) {
      h = idle_.back();
      idle_.pop_back();
    }
  }
  if (h) {
    // Drops the last request's options, including pointers to its header list and error buffer,
    // which are gone by now.
    curl_easy_reset(h);
  } else {
    h = curl_easy_init();
    if (!h) std::abort();
  }
  apply_settings(h, *this);
  return h;
}

void Client::Impl::release(CURL* h) {
  {
    std::lock_guard lk(pool_mu_);
    // If 40 requests end with no new one starting, 32 handles stay idle and 8 are destroyed,
    // outside the lock.
    if (idle_.size() < kIdleHandles) {
      idle_.push_back(h);
      return;
    }
  }
  curl_easy_cleanup(h);
}

// Gives the first match, ignoring case. A missing header and one with an empty value both return
// an empty string.
std::string Response::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
  return {};
}

LauncherError too_large_error(const std::string& url, std::uint64_t limit) {
  return LauncherError::http("error reading response body for url (" + url +
                             "): response body larger than " + std::to_string(limit) + " bytes");
}

Status Response::error_for_status() const {
  // Statuses outside 400-599 pass, including a 304 or a redirect that was not followed. 404 reads
  // as "client error", 503 as "server error".
  if (status < 400 || status > 599) return {};
  return LauncherError::http(
      std::string("HTTP status ") + (status < 500 ? "client error" : "server error") + " (" +
      std::to_string(status) + " " + reason_phrase(status) + ") for url (" + url + ")");
}

Client::Client(ClientOptions options)
    : options_(options), impl_(std::make_shared<Impl>(std::move(options))) {}

Client::~Client() = default;

Result<Response> Client::send(const Request& r) {
  // curl takes the URL as a C string, so a zero byte would silently cut it and request a shorter
  // address.
  if (r.url.find('\0') != std::string::npos)
    return detail::send_error(r.url, CURLE_URL_MALFORMAT, nullptr);
  Response resp;
  HeaderSink sink;
  Handle h(impl_, r);
  struct Body {
    std::string* out;
    std::uint64_t limit;
    bool too_large = false;
  } body{&resp.body, options_.max_document_bytes};
  // The plus turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
  // needs.
  auto on_body = +[](char* data, size_t size, size_t n, void* user) -> size_t {
    auto* b = static_cast<Body*>(user);
    // Checked before appending, so the body never exceeds the limit: with a limit of 10 and 8
    // bytes held, a piece of 4 is refused, while a piece of 2 still fits.
    if (b->out->size() + size * n > b->limit) {
      b->too_large = true;
      return 0;
    }
    b->out->append(data, size * n);
    return size * n;
  };
  curl_easy_setopt(h.h, CURLOPT_HEADERFUNCTION, &HeaderSink::on_line);
  curl_easy_setopt(h.h, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(h.h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h.h, CURLOPT_WRITEDATA, &body);
  // A limit on the whole request. stream() sets none, so long downloads there are bound by the
  // connect timeout and the minimum speed.
  curl_easy_setopt(h.h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.document_timeout.count()));
  CURLcode rc = curl_easy_perform(h.h);
  curl_easy_getinfo(h.h, CURLINFO_RESPONSE_CODE, &resp.status);
  // Comes before the test of rc, since curl reports the refused piece as a mere write error.
  if (body.too_large) return too_large_error(r.url, options_.max_document_bytes);
  if (rc != CURLE_OK) {
    // A status line seen means the failure came while reading the body.
    if (resp.status > 0 && !(resp.status >= 300 && resp.status < 400))
      return detail::body_error(r.url, rc, h.errbuf);
    // A last status of 3xx also ends up here: the request failed on its way to the final response,
    // for example after too many redirects.
    return detail::send_error(r.url, rc, h.errbuf);
  }
  resp.url = effective_url(h.h, r.url);
  resp.headers = std::move(sink.headers);
  // A 404 is returned as a normal response; callers that want an error use error_for_status().
  return resp;
}

namespace {

struct StreamState {
  CURL* h = nullptr;
  HeaderSink sink;
  const std::function<bool(long, const Headers&)>* on_headers;
  const std::function<bool(std::string_view)>* on_chunk;
  bool headers_done = false;
  bool aborted = false;

  // Called at the first body byte rather than per header line, because only then is it settled
  // that no redirect follows and the sink holds the final headers. The flag is set before the
  // callback, so it runs at most once.
  bool deliver_headers() {
    headers_done = true;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return (*on_headers)(status, sink.headers);
  }

  static size_t on_body(char* data, size_t size, size_t n, void* user) {
    auto* self = static_cast<StreamState*>(user);
    // A refusal of the headers stops the transfer before on_chunk sees any data.
    if (!self->headers_done && !self->deliver_headers()) {
      self->aborted = true;
      return 0;
    }
    if (!(*self->on_chunk)(std::string_view(data, size * n))) {
      self->aborted = true;
      return 0;
    }
    return size * n;
  }
};

}  // namespace

Result<long> Client::stream(const Request& r,
                            const std::function<bool(long, const Headers&)>& on_headers,
                            const std::function<bool(std::string_view)>& on_chunk) {
  if (r.url.find('\0') != std::string::npos)
    return detail::send_error(r.url, CURLE_URL_MALFORMAT, nullptr);
  Handle h(impl_, r);
  StreamState st;
  st.h = h.h;
  // Pointers suffice, because both callbacks run on this thread before stream() returns.
  st.on_headers = &on_headers;
  st.on_chunk = &on_chunk;
  curl_easy_setopt(h.h, CURLOPT_HEADERFUNCTION, &HeaderSink::on_line);
  curl_easy_setopt(h.h, CURLOPT_HEADERDATA, &st.sink);
  curl_easy_setopt(h.h, CURLOPT_WRITEFUNCTION, &StreamState::on_body);
  curl_easy_setopt(h.h, CURLOPT_WRITEDATA, &st);
  CURLcode rc = curl_easy_perform(h.h);
  long status = 0;
  curl_easy_getinfo(h.h, CURLINFO_RESPONSE_CODE, &status);
  // A callback's refusal also makes rc a write error, so the flag is tested first to report it as
  // an abort.
  if (st.aborted)
    return LauncherError::http("error reading response body for url (" + r.url +
                               "): transfer aborted");
  if (rc != CURLE_OK) {
    // Before the first body byte a failure counts as one of sending, even if a status line has
    // arrived.
    if (st.headers_done) return detail::body_error(r.url, rc, h.errbuf);
    return detail::send_error(r.url, rc, h.errbuf);
  }
  // An empty body: the headers have not been seen yet.
  if (!st.headers_done && !st.deliver_headers())
    return LauncherError::http("error reading response body for url (" + r.url +
                               "): transfer aborted");
  return status;
}

Result<Response> Client::get(const std::string& url, Headers headers) {
  return send(Request{"GET", url, std::move(headers), {}});
}

}  // namespace http
