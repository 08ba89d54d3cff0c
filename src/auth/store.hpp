#pragma once
// The signed-in accounts and the active one, kept in accounts.json (owner-only).
#include <optional>
#include <string>
#include <vector>

#include "auth/account.hpp"
#include "config/endpoints.hpp"
#include "core/time.hpp"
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

  // A copy of the account with a Minecraft token that is still valid at `clock()` (default: the
  // system clock). An expired one is renewed through the refresh-token grant and the sign-in
  // chain, stored (and made active) and saved first. The caller holds the store's lock throughout.
  Result<ms::Account> token_for(const Paths& paths, std::string_view uuid,
                                const Endpoints& endpoints, const Clock& clock = {});

  json::Out to_file_json() const;
};

}  // namespace auth

namespace json {
template <>
struct Reader<auth::AccountStore> {
  static Result<auth::AccountStore> read(const Value& v);
};
}  // namespace json
