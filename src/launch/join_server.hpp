#pragma once
// A direct join: the server the game connects to when it starts.
#include <cstdint>
#include <string>

#include "core/json.hpp"

namespace launch {
// The optional "server" argument of launch_instance.
struct JoinServer {
  std::string host;
  uint16_t port = 0;
};
}  // namespace launch

namespace json {
template <>
struct Reader<launch::JoinServer> {
  static Result<launch::JoinServer> read(const Value& v);
};
}  // namespace json
