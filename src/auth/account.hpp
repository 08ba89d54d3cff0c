#pragma once
// One signed-in Minecraft account with its tokens.
#include <string>

#include "core/json.hpp"
#include "core/json_fields.hpp"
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
  json::Out to_file_json() const { return json::write(*this); }
  // The form sent to the page: the same keys, with empty strings in place of both tokens.
  Account ipc_form() const;
  json::Out to_ipc_json() const { return json::write(ipc_form()); }
  static auto json_fields() {
    return json::fields("struct Account", json::req("uuid", &Account::uuid),
                        json::req("username", &Account::username),
                        json::req("mc_access_token", &Account::mc_access_token),
                        json::req("mc_expires_at", &Account::mc_expires_at),
                        json::req("ms_refresh_token", &Account::ms_refresh_token));
  }
};

}  // namespace auth::ms
