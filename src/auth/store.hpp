#pragma once
// The signed-in accounts and the active one, kept in accounts.json (owner-only).
#include <optional>
#include <string>
#include <vector>

#include "auth/account.hpp"
#include "paths/paths.hpp"

namespace auth {

struct AccountStore {
  std::vector<ms::Account> accounts;
  std::optional<std::string> active_uuid;

  static Result<AccountStore> load(const Paths& paths);
  Status save(const Paths& paths) const;

  // Replaces the account with the same uuid in place, or appends it; it becomes active.
  void upsert(ms::Account account);
  // Removes every account with the uuid; an active one passes to the first left, or none.
  void remove(std::string_view uuid);
  const ms::Account* get(std::string_view uuid) const;

  json::Out to_file_json() const;
};

}  // namespace auth

namespace json {
template <>
struct Reader<auth::AccountStore> {
  static Result<auth::AccountStore> read(const Value& v);
};
}  // namespace json
