/*
 * Reads a direct join from JSON; host and port must both be present.
 */
#include "launch/join_server.hpp"

namespace json {

Result<launch::JoinServer> Reader<launch::JoinServer>::read(const Value& v) {
  launch::JoinServer s;
  Record r(v, "struct JoinServer", 2);
  r.req("host", s.host).req("port", s.port);
  TRY_VOID(r.done());
  return s;
}

}  // namespace json
