#pragma once
// A direct join: the server the game connects to when it starts.
#include <cstdint>
#include <string>

#include "core/json.hpp"
#include "core/json_fields.hpp"

namespace launch {
// The optional "server" argument of launch_instance.
struct JoinServer {
  std::string host;
  uint16_t port = 0;
  static auto json_fields() {
    return json::fields("struct JoinServer", json::req("host", &JoinServer::host),
                        json::req("port", &JoinServer::port));
  }
};
}  // namespace launch
