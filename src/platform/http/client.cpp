// Placeholder until the libcurl client lands.
#include "platform/http/client.hpp"

namespace http {

struct Client::Impl {};

Client::Client(ClientOptions options) : options_(std::move(options)), impl_(new Impl) {}
Client::~Client() = default;

Result<Response> Client::send(const Request& r) {
  return LauncherError::http("error sending request for url (" + r.url + ")");
}
Result<long> Client::stream(const Request& r, const std::function<bool(long, const Headers&)>&,
                            const std::function<bool(std::string_view)>&) {
  return LauncherError::http("error sending request for url (" + r.url + ")");
}
Result<Response> Client::get(const std::string& url, Headers headers) {
  return send(Request{"GET", url, std::move(headers), {}});
}

}  // namespace http
