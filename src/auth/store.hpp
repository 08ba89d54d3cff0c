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

// The accounts as the page sees them: each in its form without tokens, and the active uuid.
struct AccountsView {
  std::vector<ms::Account> accounts;
  std::optional<std::string> active_uuid;
  static auto json_fields() {
    return json::fields("struct AccountsView", json::req("accounts", &AccountsView::accounts),
                        json::opt("active_uuid", &AccountsView::active_uuid));
  }
};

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
  AccountsView ipc_view() const;

  // A copy of the account with a Minecraft token that is still valid at `clock()` (default: the
  // system clock). An expired one is renewed through the refresh-token grant and the sign-in
  // chain, stored (and made active) and saved first. The caller holds the store's lock throughout.
  Result<ms::Account> token_for(const Paths& paths, std::string_view uuid,
                                const Endpoints& endpoints, const Clock& clock = {});

  json::Out to_file_json() const { return json::write(*this); }
  // In the array form the second element must be present (it may be null).
  static auto json_fields() {
    return json::fields("struct AccountStore", json::req("accounts", &AccountStore::accounts),
                        json::opt_positional("active_uuid", &AccountStore::active_uuid));
  }
};

}  // namespace auth
