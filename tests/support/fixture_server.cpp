/*
 * Serves registered routes on the loopback interface through cpp-httplib, with one function,
 * Impl::handle, behind all methods. A request is logged and its route and faults are copied under
 * the mutex; it then passes the delay, the hold and the full stall in that order, gets its reply,
 * and sends the body through a content provider that applies the remaining faults. The public
 * setters edit the shared maps under the same mutex, so a change reaches requests that arrive
 * later; a held request also rereads its route. All blocked requests sleep on one condition
 * variable, which release, clear_faults and the destructor notify.
 */
#include "support/fixture_server.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "core/sha1.hpp"

namespace testing_support {

namespace {

// Stored by path apart from Route, which is why replacing content leaves faults alone. The
// defaults mean no fault: status 0 keeps the reply's own, chunk 0 selects 64 KiB, and a cut at
// npos lies beyond the end of any body.
struct Faults {
  int status = 0;
  std::size_t cut = std::string::npos;
  std::size_t chunk = 0;
  std::chrono::milliseconds pause{0};
  bool hold = false;
  // Empty means no stall, which differs from 0: that sends the head and then no byte of the body.
  std::optional<std::size_t> stall;  // npos: not even the head
  std::optional<std::uint64_t> announce;
  enum Endless { No, WithLength, WithoutLength } endless = No;
  std::uint64_t give_up = 0;
};

// handle() tests handler, then redirect_status, and otherwise sends body. The body is shared, so
// an answer under way keeps its bytes when the route is replaced or removed.
struct Route {
  // Exactly one of these is set.
  std::shared_ptr<const std::string> body;
  std::string content_type;
  FixtureHandler handler;
  int redirect_status = 0;
  std::string location;
};

// start and end come from one counter rather than a clock, so no two events tie and their order is
// exact.
struct LogEntry {
  RecordedRequest req;
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // 0: still in progress
};

}  // namespace

// The sizes are compared first, which keeps strncasecmp inside both buffers and stops "X-Tok" from
// matching "X-Token".
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
  return {};
}

// Shared between the test's threads and the server's workers. mu guards routes, faults, delay,
// log, holding and stopping; port is set before the accept thread starts and only read afterwards.
struct FixtureServer::Impl {
  httplib::Server srv;
  std::thread thread;
  std::atomic<bool> ended{false};  // the accept loop has returned
  int port = 0;

  mutable std::mutex mu;
  std::map<std::string, Route, std::less<>> routes;
  std::map<std::string, Faults, std::less<>> faults;
  std::chrono::milliseconds delay{0};
  // Entries are shared with InFlight, so an answer that finishes after clear_log() still has
  // somewhere to write its end.
  std::vector<std::shared_ptr<LogEntry>> log;
  std::atomic<std::uint64_t> seq{0};
  // Requests waiting in a hold, by path; `released` wakes them, and stalled answers, when a hold
  // ends or the server ends.
  std::map<std::string, std::size_t, std::less<>> holding;
  std::condition_variable released;
  bool stopping = false;

  // The caller must hold mu. It reads the live fault map, not the request's copy, so release and
  // clear_faults both end the wait.
  bool held_now(const std::string& path) const {
    auto it = faults.find(path);
    return !stopping && it != faults.end() && it->second.hold;
  }

  // Only the end of the server satisfies this: release or clear_faults may wake the thread, but
  // the predicate sends it back to sleep.
  void wait_for_stop() {
    std::unique_lock lk(mu);
    released.wait(lk, [&] { return stopping; });
  }

  // Marks the end of a request when the server drops the answer (after its last byte).
  struct InFlight {
    InFlight(Impl* i, std::shared_ptr<LogEntry> e) : impl(i), entry(std::move(e)) {}
    // A copy would record the end twice; the token is shared by pointer instead.
    InFlight(const InFlight&) = delete;
    Impl* impl;
    std::shared_ptr<LogEntry> entry;
    // Takes mu, so the last reference must not be dropped by a thread that already holds it.
    ~InFlight() {
      std::lock_guard lk(impl->mu);
      entry->end = ++impl->seq;
    }
  };

  void handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.target = req.target;
    rec.path = req.path;
    for (const auto& [k, v] : req.headers) rec.headers.emplace_back(k, v);
    rec.body = req.body;
    for (const auto& [name, part] : req.files)
      rec.parts.push_back({part.name, part.filename, part.content_type, part.content});
    rec.remote_port = req.remote_port;

    Route route;
    Faults fault;
    std::chrono::milliseconds wait{0};
    bool found = false;
    // Declared outside the locked block so that its destructor runs unlocked. The content
    // providers below capture it, which keeps the request in progress until the response lets go
    // of them; the other paths end it on return.
    std::shared_ptr<InFlight> token;
    {
      std::lock_guard lk(mu);
      // Logged before any wait, so count() and requests() already see a delayed or held request.
      // The counter is raised under mu, so log order equals start order, and it starts at 1, which
      // leaves 0 free to mean an unfinished end.
      auto entry = std::make_shared<LogEntry>(LogEntry{rec, ++seq, 0});
      log.push_back(entry);
      token = std::make_shared<InFlight>(this, std::move(entry));
      if (auto it = routes.find(req.path); it != routes.end()) {
        route = it->second;
        found = true;
      }
      if (auto it = faults.find(req.path); it != faults.end()) fault = it->second;
      wait = delay;
    }
    // Sleeps without the lock; otherwise delayed requests would run one after another and never
    // overlap.
    if (wait.count() > 0) std::this_thread::sleep_for(wait);
    if (fault.hold) {
      std::unique_lock lk(mu);
      // Counted under the same lock that the wait gives up, so once held() reports the request, a
      // release cannot slip in before it sleeps.
      ++holding[req.path];
      released.wait(lk, [&] { return !held_now(req.path); });
      --holding[req.path];
      // The route as it is now: a test may have replaced it while the request waited.
      if (auto it = routes.find(req.path); it != routes.end()) {
        // If the route was removed meanwhile, the copy from arrival still serves. The faults are
        // not reread, so a status set during the hold does not reach this request.
        route = it->second;
        found = true;
      }
    }
    // An empty optional compares unequal to npos, so only an explicit full stall stops here.
    if (fault.stall == std::string::npos) {
      wait_for_stop();
      res.status = 503;
      return;
    }

    FixtureReply reply;
    std::shared_ptr<const std::string> body;
    if (!found) {
      reply.status = 404;
      reply.content_type = "text/plain";
      body = std::make_shared<const std::string>("not found");
    } else if (route.handler) {
      // Called without mu held, so a handler may use the server's own methods, such as add_file or
      // requests().
      reply = route.handler(rec);
      body = std::make_shared<const std::string>(std::move(reply.body));
    } else if (route.redirect_status) {
      reply.status = route.redirect_status;
      reply.headers.emplace_back("Location", route.location);
      body = std::make_shared<const std::string>();
    } else {
      reply.content_type = route.content_type;
      body = route.body;
    }
    // Applies to every kind of reply, even the 404 of an unknown path. A handler has already run
    // by now, and a redirect keeps its Location header.
    if (fault.status) reply.status = fault.status;
    // These statuses carry no body on the wire.
    if (reply.status < 200 || reply.status == 204 || reply.status == 304)
      body = std::make_shared<const std::string>();

    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    // The faults that shape a body have no effect on an empty one. Returning here also keeps the
    // modulo in the endless case from dividing by zero.
    if (body->empty()) {
      res.set_content("", reply.content_type);  // "Content-Length: 0"; done when this returns
      return;
    }
    std::size_t chunk = fault.chunk ? fault.chunk : 64 * 1024;
    auto pause = fault.pause;
    // Takes precedence over cut, pause, announce and a stall at a byte; of the other body faults
    // only the chunk size still counts.
    if (fault.endless != Faults::No) {
      // The body again and again, from wherever the transfer stands.
      auto repeat = [body, chunk, token, give_up = fault.give_up](std::size_t offset,
                                                                  httplib::DataSink& sink) {
        // Returning false makes the library close the connection. The test comes before each
        // write, so the total may pass give_up by less than one piece.
        if (offset >= give_up) return false;
        // A write stops at the end of the body and the next one wraps: for a 5-byte body at offset
        // 12, at is 2 and up to 3 bytes go out.
        std::size_t at = offset % body->size();
        return sink.write(body->data() + at, std::min(chunk, body->size() - at));
      };
      if (fault.endless == Faults::WithLength)
        res.set_content_provider(
            std::size_t{1} << 40, reply.content_type,
            [repeat](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              return repeat(offset, sink);
            },
            [token](bool) {});
      else
        res.set_content_provider(reply.content_type, repeat, [token](bool) {});
      return;
    }
    // The least of cut and size: a cut of 100 on 5000 bytes gives 100 while 5000 stay announced.
    // Without a cut, npos yields the full size.
    std::size_t limit = std::min(fault.cut, body->size());
    std::size_t stall = fault.stall.value_or(std::string::npos);
    const std::size_t announced = fault.announce.value_or(body->size());
    if (announced < limit) res.set_header("Connection", "close");
    res.set_content_provider(
        announced, reply.content_type,
        [this, body, limit, stall, announced, chunk, pause, token](std::size_t offset, std::size_t,
                                                                   httplib::DataSink& sink) {
          // Tested before the limit, so when stall and cut name the same byte the connection stays
          // open instead of closing.
          if (offset >= stall) {
            wait_for_stop();
            return false;
          }
          if (offset >= limit) return false;  // the cut: close with bytes still announced
          if (pause.count() > 0) std::this_thread::sleep_for(pause);
          // A body longer than its announced length goes out whole in this one call.
          const std::size_t end = std::min(limit, stall);
          // The library stops calling once the announced length is reached, so the surplus must
          // leave in the call that gets there. With 10 bytes, 4 announced and chunks of 3, the
          // first call sends 3; the second sends 3, 3 and 1. Otherwise the loop runs once per
          // call.
          do {
            std::size_t n = std::min(chunk, end - offset);
            if (!sink.write(body->data() + offset, n)) return false;
            offset += n;
          } while (offset >= announced && offset < end);
          return true;
        },
        [token](bool) {});
  }
};

FixtureServer::FixtureServer() : impl_(new Impl) {
  auto& s = impl_->srv;
  // A held, stalled or delayed request occupies its worker for the whole wait, so the pool must be
  // larger than the number of requests a test blocks at once. The library takes ownership of the
  // pool.
  s.new_task_queue = [] { return new httplib::ThreadPool(64); };
  s.set_keep_alive_max_count(100000);
  s.set_keep_alive_timeout(5);
  s.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  // Headers and body go out in separate writes; without TCP_NODELAY every answer waits for the
  // peer's delayed acknowledgement.
  int listen_fd = -1;
  // Setting this callback replaces the library's own, hence the explicit call to its defaults. It
  // runs inside bind_to_any_port, while the captured local is still alive.
  s.set_socket_options([&listen_fd](socket_t sock) {
    httplib::default_socket_options(sock);
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    listen_fd = sock;
  });
  // The patterns match any path; the choice of route is left to the exact lookup in handle().
  auto h = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
  s.Get(".*", h);
  s.Post(".*", h);
  s.Put(".*", h);
  s.Patch(".*", h);
  s.Delete(".*", h);
  s.Options(".*", h);
  impl_->port = s.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) std::abort();
  // The library listens with a backlog of 5, which drops the connections of a burst of parallel
  // clients for a second; listen() again with a deep one.
  if (listen_fd >= 0) ::listen(listen_fd, 1024);
  impl_->thread = std::thread([this] {
    impl_->srv.listen_after_bind();
    impl_->ended = true;
  });
  // stop() only reaches a loop that runs, so the constructor waits for it.
  while (!s.is_running() && !impl_->ended) std::this_thread::yield();
  // The accept loop failed at once; aborting beats letting a test run against a port that nobody
  // serves.
  if (impl_->ended) std::abort();
}

FixtureServer::~FixtureServer() {
  {
    // Set under mu so that a waiter cannot check the flag, miss the notification and then sleep
    // forever. Waiters must be woken before the join, because the accept thread waits for its
    // workers before it returns.
    std::lock_guard lk(impl_->mu);
    impl_->stopping = true;
  }
  impl_->released.notify_all();
  impl_->srv.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int FixtureServer::port() const {
  return impl_->port;
}

std::string FixtureServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

FixtureServer::File FixtureServer::add_file(const std::string& path, std::string body,
                                            std::string content_type) {
  // Hash and size are taken before the body is moved into the route.
  File f{url(path), sha1_hex(body), body.size()};
  Route r;
  r.body = std::make_shared<const std::string>(std::move(body));
  r.content_type = std::move(content_type);
  std::lock_guard lk(impl_->mu);
  impl_->routes[path] = std::move(r);
  return f;
}

void FixtureServer::add_handler(const std::string& path, FixtureHandler handler) {
  Route r;
  r.handler = std::move(handler);
  std::lock_guard lk(impl_->mu);
  impl_->routes[path] = std::move(r);
}

void FixtureServer::add_redirect(const std::string& path, const std::string& location, int status) {
  Route r;
  r.redirect_status = status;
  r.location = location;
  std::lock_guard lk(impl_->mu);
  impl_->routes[path] = std::move(r);
}

// Faults on the path stay, and apply again if a route is added later.
void FixtureServer::remove(const std::string& path) {
  std::lock_guard lk(impl_->mu);
  impl_->routes.erase(path);
}

// As in the other fault setters, operator[] creates a faultless entry when needed, so a fault may
// precede its route, and different faults on one path add up until clear_faults.
void FixtureServer::set_status(const std::string& path, int status) {
  std::lock_guard lk(impl_->mu);
  impl_->faults[path].status = status;
}

void FixtureServer::cut_body(const std::string& path, std::size_t bytes) {
  std::lock_guard lk(impl_->mu);
  impl_->faults[path].cut = bytes;
}

void FixtureServer::slow_body(const std::string& path, std::size_t chunk,
                              std::chrono::milliseconds pause) {
  std::lock_guard lk(impl_->mu);
  impl_->faults[path].chunk = chunk;
  impl_->faults[path].pause = pause;
}

void FixtureServer::stall(const std::string& path, std::size_t bytes) {
  std::lock_guard lk(impl_->mu);
  impl_->faults[path].stall = bytes;
}

void FixtureServer::announce_length(const std::string& path, std::uint64_t length) {
  std::lock_guard lk(impl_->mu);
  impl_->faults[path].announce = length;
}

void FixtureServer::endless_body(const std::string& path, bool with_length, std::uint64_t give_up) {
  std::lock_guard lk(impl_->mu);
  impl_->faults[path].endless = with_length ? Faults::WithLength : Faults::WithoutLength;
  impl_->faults[path].give_up = give_up;
}

void FixtureServer::hold(const std::string& path) {
  std::lock_guard lk(impl_->mu);
  impl_->faults[path].hold = true;
}

void FixtureServer::release(const std::string& path) {
  {
    std::lock_guard lk(impl_->mu);
    impl_->faults[path].hold = false;
  }
  // One condition variable serves all paths, so waking a single thread could pick a request held
  // on another path.
  impl_->released.notify_all();
}

// Also frees held requests, since a missing entry counts as not held. Stalled ones stay blocked
// until the server ends.
void FixtureServer::clear_faults(const std::string& path) {
  {
    std::lock_guard lk(impl_->mu);
    impl_->faults.erase(path);
  }
  impl_->released.notify_all();
}

void FixtureServer::set_delay(std::chrono::milliseconds delay) {
  std::lock_guard lk(impl_->mu);
  impl_->delay = delay;
}

std::vector<RecordedRequest> FixtureServer::requests() const {
  std::lock_guard lk(impl_->mu);
  std::vector<RecordedRequest> out;
  out.reserve(impl_->log.size());
  for (const auto& e : impl_->log) out.push_back(e->req);
  return out;
}

std::size_t FixtureServer::count(std::string_view path) const {
  std::lock_guard lk(impl_->mu);
  return static_cast<std::size_t>(std::count_if(
      impl_->log.begin(), impl_->log.end(), [&](const auto& e) { return e->req.path == path; }));
}

std::size_t FixtureServer::held(std::string_view path) const {
  std::lock_guard lk(impl_->mu);
  auto it = impl_->holding.find(path);
  return it == impl_->holding.end() ? 0 : it->second;
}

// Sweeps over the starts (+1) and ends (-1) in counter order and keeps the highest running sum:
// starts at 1 and 2 with ends at 3 and 4 give 1, 2, 1, 0, so the peak is 2.
std::size_t FixtureServer::peak_concurrency(std::string_view prefix) const {
  std::vector<std::pair<std::uint64_t, int>> events;
  {
    std::lock_guard lk(impl_->mu);
    for (const auto& e : impl_->log) {
      if (!e->req.path.starts_with(prefix)) continue;
      events.emplace_back(e->start, +1);
      // An unfinished request ends after everything else, so it overlaps all that started later.
      events.emplace_back(e->end ? e->end : UINT64_MAX, -1);
    }
  }
  std::sort(events.begin(), events.end());
  long now = 0, peak = 0;
  for (const auto& [at, d] : events) {
    now += d;
    peak = std::max(peak, now);
  }
  return static_cast<std::size_t>(peak);
}

// The counter is not reset, and requests still running are forgotten too, so they no longer count
// towards a later peak.
void FixtureServer::clear_log() {
  std::lock_guard lk(impl_->mu);
  impl_->log.clear();
}

}  // namespace testing_support
