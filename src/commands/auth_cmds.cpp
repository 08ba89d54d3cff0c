// The account, sign-in and skin commands.
#include "auth/code_sign_in.hpp"
#include "auth/ms.hpp"
#include "commands/table.hpp"
#include "skin/skin.hpp"

namespace commands {
namespace {

// Bundles what the skin calls that act on an account need. The account store goes in unlocked, so
// no account lock is held here when the skin code starts.
skin::SkinAccess skin_access(Ctx& c) {
  return {*c.state.account_store, *c.state.paths, *c.state.endpoints, *c.state.client};
}

}  // namespace
// The temporary guard from lock() lives until the end of the return statement, so the whole view
// is built under the lock.
auth::AccountsView list_accounts(Ctx& c) {
  return c.state.account_store->lock()->ipc_view();
}

// The uuid is looked up and stored under one lock, so no other holder can remove the account in
// between. An unknown uuid is refused before anything changes.
Status set_active_account(Ctx& c, std::string uuid) {
  auto store = c.state.account_store->lock();
  if (!store->get(uuid)) return LauncherError::no_account();
  store->active_uuid = std::move(uuid);
  return store->save(*c.state.paths);
}

// Whether the uuid was present is not checked; the answer reports only the save.
Status remove_account(Ctx& c, std::string uuid) {
  auto store = c.state.account_store->lock();
  store->remove(uuid);
  return store->save(*c.state.paths);
}

Status auth_open_window(Ctx& c) {
  auto session = auth::ms::AuthFlow(*c.state.endpoints).begin_code_flow();
  // The pending mark holds the state that the redirect must bring back.
  *c.state.pending_verifier->lock() = session.state;
  // The address is checked before any window is asked to load it.
  TRY_VOID(http::check_url(session.auth_url));
  auth::CodeSignIn s{c.app, c.state.account_store, c.state.pending_verifier, c.state.paths,
                     c.state.endpoints};
  if (!c.app) return LauncherError::other("no window to open the sign-in window from");
  // The callback may run after this command has returned, so it holds its own copy of s. Success
  // here means that the popup was opened, not that anyone has signed in.
  TRY_VOID(c.app->open_auth_popup(
      session.auth_url, [s](const std::string& url) { return auth::on_popup_navigation(s, url); }));
  return {};
}

// Starting again overwrites the pending code, so auth_poll asks only about the latest one. The
// page gets the same code as its answer.
Result<auth::ms::DeviceCode> auth_start(Ctx& c) {
  auto code = TRY(auth::ms::AuthFlow(*c.state.endpoints).request_device_code());
  *c.state.pending_device->lock() = code.device_code;
  return code;
}

Result<std::optional<auth::ms::Account>> auth_poll(Ctx& c) {
  std::string device_code;
  {
    // The code is copied out in its own scope, so the lock is released before the poll request.
    // With no code pending, after auth_cancel for instance, the answer is auth_expired.
    auto pending = c.state.pending_device->lock();
    if (!pending->has_value()) return LauncherError::auth_expired();
    device_code = **pending;
  }
  auto granted = TRY(auth::ms::AuthFlow(*c.state.endpoints).poll_device_code(device_code));
  // No grant yet is not an error: the answer is none, and the code stays pending for the next
  // poll.
  if (!granted) return std::optional<auth::ms::Account>{};

  // The one place where two account locks nest: the store first, then the pending code.
  auto store = c.state.account_store->lock();
  // A copy is stored, since granted is still needed for the answer. The new account also becomes
  // the active one.
  store->upsert(*granted);
  TRY_VOID(store->save(*c.state.paths));
  // Cleared only once the save has succeeded; a failed save returns earlier and leaves the code
  // pending.
  c.state.pending_device->lock()->reset();
  store.unlock();
  // The page gets the form without tokens; the full account stays in the store.
  return std::optional<auth::ms::Account>(granted->ipc_form());
}

// Ends both ways of signing in. Each lock is released at the end of its statement, so the two are
// not held together.
void auth_cancel(Ctx& c) {
  c.state.pending_device->lock()->reset();
  c.state.pending_verifier->lock()->reset();
}

Result<std::optional<skin::SkinInfo>> skin_current(Ctx& c, std::string uuid) {
  return skin::fetch_current_skin(*c.state.client, *c.state.endpoints, uuid);
}

Status skin_upload(Ctx& c, std::string uuid, std::string variant, std::string png_base64) {
  return skin::upload_skin(skin_access(c), uuid, variant, png_base64);
}

Status skin_reset(Ctx& c, std::string uuid) {
  return skin::reset_skin(skin_access(c), uuid);
}

// The rows are static because the dispatch table keeps pointers to them. Keys bind to parameters
// by position, not by name: "pngBase64" fills png_base64.
std::span<const CommandDef> account_commands() {
  static constexpr CommandDef rows[] = {
      command<&list_accounts>("list_accounts", kWorker),
      command<&set_active_account>("set_active_account", kWorker, arg("uuid")),
      command<&remove_account>("remove_account", kWorker, arg("uuid")),
      command<&auth_open_window>("auth_open_window", kWorker),
      command<&auth_start>("auth_start", kWorker),
      command<&auth_poll>("auth_poll", kWorker),
      command<&auth_cancel>("auth_cancel", kWorker),
      command<&skin_current>("skin_current", kWorker, arg("uuid")),
      command<&skin_upload>("skin_upload", kWorker, arg("uuid"), arg("variant"), arg("pngBase64")),
      command<&skin_reset>("skin_reset", kWorker, arg("uuid")),
  };
  return rows;
}

}  // namespace commands
