#pragma once
// An in-process HTTP server on 127.0.0.1 (a free port) for the tests: it serves registered routes,
// records every request, injects faults per route and tracks how many requests run at once.
//
//   FixtureServer srv;
//   auto f = srv.add_file("/x.jar", bytes);        // f.url, f.sha1, f.size for the documents
//   srv.add_handler("/token", [](const RecordedRequest& r) { return FixtureReply{200, "{}"}; });
//   srv.set_status("/x.jar", 404);                // or cut_body, slow_body, stall, add_redirect
//   srv.hold("/x.jar"); ... srv.held("/x.jar") ... srv.release("/x.jar");  // a step held open
//   srv.set_delay(std::chrono::milliseconds(20)); // added before every answer
//   srv.requests(); srv.count("/x.jar"); srv.peak_concurrency("/assets/");
//
// Every answer carries "Access-Control-Allow-Origin: *". Routes match the decoded path without the
// query; a path with no route answers 404. Routes and faults may change while the server runs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// One part of a multipart/form-data body (the server reads those into parts; `body` stays empty).
struct RecordedPart {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string target;  // the raw path and query as sent
  std::string path;    // the decoded path without the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::vector<RecordedPart> parts;
  int remote_port = 0;  // tells connections apart

  // The first header with this name, compared without case; empty when absent.
  std::string header(std::string_view name) const;
};

struct FixtureReply {
  FixtureReply(int status = 200, std::string body = {},
               std::string content_type = "application/octet-stream",
               std::vector<std::pair<std::string, std::string>> headers = {})
      : status(status),
        body(std::move(body)),
        content_type(std::move(content_type)),
        headers(std::move(headers)) {}
  int status = 200;
  std::string body;
  std::string content_type = "application/octet-stream";
  std::vector<std::pair<std::string, std::string>> headers;
};

using FixtureHandler = std::function<FixtureReply(const RecordedRequest&)>;

class FixtureServer {
 public:
  struct File {
    std::string url;
    std::string sha1;  // 40 lower-case hexadecimal digits of the body
    std::uint64_t size;
  };

  FixtureServer();
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(std::string_view path = "") const;

  // A static body for every method, with its real SHA-1 and size.
  File add_file(const std::string& path, std::string body,
                std::string content_type = "application/octet-stream");
  File add_json(const std::string& path, std::string body) {
    return add_file(path, std::move(body), "application/json");
  }
  // A handler that builds the answer from the request (called on a server thread).
  void add_handler(const std::string& path, FixtureHandler handler);
  // Answers with `status` and a Location header.
  void add_redirect(const std::string& path, const std::string& location, int status = 302);
  void remove(const std::string& path);

  // Faults on a route (kept when the route's content is replaced):
  // answer this status (with the route's body) instead of its own;
  void set_status(const std::string& path, int status);
  // announce the whole length but send only the first `bytes` bytes, then close the connection;
  void cut_body(const std::string& path, std::size_t bytes);
  // send the body in pieces of `chunk` bytes with `pause` before each one;
  void slow_body(const std::string& path, std::size_t chunk, std::chrono::milliseconds pause);
  // keep every request to the path waiting before its answer until release(path) (or the end
  // of the server); the answer is the route's own then;
  void hold(const std::string& path);
  void release(const std::string& path);
  // send the head and the first `bytes` bytes of the body, then nothing more until the server
  // ends (the connection stays open); npos: send nothing at all, not even the head;
  void stall(const std::string& path, std::size_t bytes = std::string::npos);
  // announce `length` bytes whatever the body holds: a longer or a shorter body than announced
  // (a longer one with "Connection: close": libcurl reads no byte past the length, and would
  // hand the rest to the next request on that connection);
  void announce_length(const std::string& path, std::uint64_t length);
  // send the route's body over and over, with a Content-Length of 1 TiB or with none (the body
  // would end when the connection closes), until the client stops reading; a client that never
  // stops gets the connection closed after `give_up` bytes, so a test of a missing cap fails
  // instead of filling the disk;
  void endless_body(const std::string& path, bool with_length,
                    std::uint64_t give_up = std::uint64_t{256} << 20);
  // no fault any more (a held request goes on).
  void clear_faults(const std::string& path);
  // Added before every answer, on every route.
  void set_delay(std::chrono::milliseconds delay);

  // Every request so far, in the order in which they arrived.
  std::vector<RecordedRequest> requests() const;
  // How many requests asked for this exact path.
  std::size_t count(std::string_view path) const;
  // How many requests to this exact path wait in a hold now.
  std::size_t held(std::string_view path) const;
  // The most requests that were in progress at one moment (from arrival to the last body byte),
  // over all paths or over the paths that start with `prefix`.
  std::size_t peak_concurrency(std::string_view prefix = "") const;
  // Forgets the recorded requests.
  void clear_log();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
