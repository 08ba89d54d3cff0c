/*
 * Keeps the account list and the active uuid in memory and moves them to and from accounts.json.
 * Changes through upsert and remove stay in memory until save is called; token_for does both when
 * it renews a token.
 */
#include "auth/store.hpp"

#include <algorithm>

#include "auth/ms.hpp"
#include "paths/store_file.hpp"

namespace auth {

json::Out AccountStore::to_file_json() const {
  json::Out list = json::Out::array();
  for (const auto& a : accounts) list.push_back(a.to_file_json());
  json::Out o = json::Out::object();
  o["accounts"] = std::move(list);
  // With no active account the key is still written, with null as its value.
  o["active_uuid"] = active_uuid ? json::Out(*active_uuid) : json::Out(nullptr);
  return o;
}

Result<AccountStore> AccountStore::load(const Paths& paths) {
  return store_file::load<AccountStore>(paths.root() / "accounts.json", AccountStore{},
                                        /*owner_only=*/true);
}

Status AccountStore::save(const Paths& paths) const {
  // The mode is octal: read and write for the owner alone, as the accounts hold tokens.
  return store_file::save(paths.root() / "accounts.json", to_file_json(), 0600);
}

void AccountStore::upsert(ms::Account account) {
  // The uuid is copied first because account is moved from before active_uuid is set.
  std::string id = account.uuid;
  auto it = std::find_if(accounts.begin(), accounts.end(),
                         [&](const ms::Account& a) { return a.uuid == id; });
  if (it != accounts.end())
    *it = std::move(account);
  else
    accounts.push_back(std::move(account));
  active_uuid = std::move(id);
}

void AccountStore::remove(std::string_view uuid) {
  std::erase_if(accounts, [&](const ms::Account& a) { return a.uuid == uuid; });
  // Removing an account that is not active leaves the active one as it was.
  if (active_uuid && *active_uuid == uuid) {
    if (accounts.empty())
      active_uuid.reset();
    else
      active_uuid = accounts.front().uuid;
  }
}

const ms::Account* AccountStore::get(std::string_view uuid) const {
  for (const auto& a : accounts)
    if (a.uuid == uuid) return &a;
  return nullptr;
}

Result<ms::Account> AccountStore::token_for(const Paths& paths, std::string_view uuid,
                                            const Endpoints& endpoints, const Clock& clock) {
  const ms::Account* stored = get(uuid);
  if (!stored) return LauncherError::no_account();
  // Works on a copy, so the result does not point into the vector, which upsert changes.
  ms::Account copy = *stored;
  UtcTime now = clock ? clock() : UtcTime::now();
  if (now < copy.mc_expires_at) return copy;

  ms::Account renewed = TRY([&] {
    ms::AuthFlow flow(endpoints, clock);
    return flow.refresh(copy.ms_refresh_token);
  }());
  // Memory is updated before the file, so if save fails the caller gets an error while the store
  // already holds the renewed account.
  upsert(renewed);
  TRY_VOID(save(paths));
  return renewed;
}

}  // namespace auth

namespace json {

Result<auth::AccountStore> Reader<auth::AccountStore>::read(const Value& v) {
  auth::AccountStore s;
  Record r(v, "struct AccountStore", 2);
  r.req("accounts", s.accounts);
  // In the array form the second element must be present (it may be null).
  if (v.is_array())
    r.req("active_uuid", s.active_uuid);
  else
    r.opt("active_uuid", s.active_uuid);
  TRY_VOID(r.done());
  return s;
}

}  // namespace json
