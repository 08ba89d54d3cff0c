#pragma once
// One signed-in Minecraft account with its tokens.
#include <string>

#include "core/json.hpp"
#include "core/time.hpp"

namespace auth::ms {

struct Account {
  std::string uuid;
  std::string username;
  std::string mc_access_token;
  UtcTime mc_expires_at;
  std::string ms_refresh_token;

  bool operator==(const Account&) const = default;

  // The file form, tokens included (accounts.json only).
  json::Out to_file_json() const;
  // The form sent to the page: the same keys, with empty strings in place of both tokens.
  json::Out to_ipc_json() const;
};

}  // namespace auth::ms

namespace json {
template <>
struct Reader<auth::ms::Account> {
  static Result<auth::ms::Account> read(const Value& v);
};
}  // namespace json
