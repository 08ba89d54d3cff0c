#include "auth/store.hpp"

#include <algorithm>

#include "auth/ms.hpp"
#include "paths/store_file.hpp"

namespace auth {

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

AccountsView AccountStore::ipc_view() const {
  AccountsView view{{}, active_uuid};
  for (const auto& a : accounts) view.accounts.push_back(a.ipc_form());
  return view;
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
