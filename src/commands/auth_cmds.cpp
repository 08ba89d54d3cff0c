// The account, sign-in and skin commands.
#include "auth/code_sign_in.hpp"
#include "auth/ms.hpp"
#include "commands/commands.hpp"
#include "skin/skin.hpp"

namespace commands {
namespace {

// Bundles the shared parts that skin_upload and skin_reset hand to the skin code. skin_current
// gets by with the client and the endpoints alone.
skin::SkinAccess skin_access(Ctx& c) {
  return {*c.state.account_store, *c.state.paths, *c.state.endpoints, *c.state.client};
}

}  // namespace
Answer list_accounts(Ctx& c) {
  // The lock is a temporary that ends with this statement, so the JSON is built from the copy
  // while other commands can use the store.
  auth::AccountStore copy = *c.state.account_store->lock();
  json::Out list = json::Out::array();
  for (const auto& a : copy.accounts) list.push_back(a.to_ipc_json());
  json::Out view = json::Out::object();
  view["accounts"] = std::move(list);
  view["active_uuid"] = copy.active_uuid ? json::Out(*copy.active_uuid) : json::Out(nullptr);
  return view;
}

Answer set_active_account(Ctx& c, std::string uuid) {
  auto store = c.state.account_store->lock();
  // An unknown uuid is refused before anything changes. One lock covers the check, the change and
  // the save, so the account cannot be removed in between.
  if (!store->get(uuid)) return LauncherError::no_account();
  store->active_uuid = std::move(uuid);
  TRY_VOID(store->save(*c.state.paths));
  return json::Out(nullptr);
}

Answer remove_account(Ctx& c, std::string uuid) {
  auto store = c.state.account_store->lock();
  // A uuid that matches no account is not reported: the store is saved all the same and the answer
  // is null.
  store->remove(uuid);
  TRY_VOID(store->save(*c.state.paths));
  return json::Out(nullptr);
}

Answer auth_open_window(Ctx& c) {
  // The state is stored before the popup opens, because the redirect may arrive as soon as the
  // window exists.
  auto session = auth::ms::AuthFlow(*c.state.endpoints).begin_code_flow();
  // The pending mark holds the state that the redirect must bring back.
  *c.state.pending_verifier->lock() = session.state;
  TRY_VOID(http::check_url(session.auth_url));
  // The popup callback keeps its own copy of s, since navigation goes on after this function has
  // returned and its locals are gone.
  auth::CodeSignIn s{c.app, c.state.account_store, c.state.pending_verifier, c.state.paths,
                     c.state.endpoints};
  if (!c.app) return LauncherError::other("no window to open the sign-in window from");
  TRY_VOID(c.app->open_auth_popup(
      session.auth_url, [s](const std::string& url) { return auth::on_popup_navigation(s, url); }));
  return json::Out(nullptr);
}

Answer auth_start(Ctx& c) {
  // The device code is kept here for auth_poll, so the page need not send it back. A second start
  // replaces the first code.
  auto code = TRY(auth::ms::AuthFlow(*c.state.endpoints).request_device_code());
  *c.state.pending_device->lock() = code.device_code;
  return code.to_json();
}

Answer auth_poll(Ctx& c) {
  std::string device_code;
  {
    // The code is copied out in its own scope, so the pending lock is free during the poll.
    auto pending = c.state.pending_device->lock();
    if (!pending->has_value()) return LauncherError::auth_expired();
    device_code = **pending;
  }
  auto granted = TRY(auth::ms::AuthFlow(*c.state.endpoints).poll_device_code(device_code));
  // Null means that no account has been granted yet. The pending code stays, and the page can poll
  // again.
  if (!granted) return json::Out(nullptr);

  // The one place where two account locks nest: the store first, then the pending code.
  auto store = c.state.account_store->lock();
  // Passed without a move, because granted is still needed for the answer below.
  store->upsert(*granted);
  TRY_VOID(store->save(*c.state.paths));
  // Cleared only after the save succeeded; a failed save returns earlier and leaves the code
  // pending.
  c.state.pending_device->lock()->reset();
  store.unlock();
  return granted->to_ipc_json();
}

Answer auth_cancel(Ctx& c) {
  // Both sign-in ways are cleared, whichever was started; resetting an empty mark changes nothing.
  c.state.pending_device->lock()->reset();
  c.state.pending_verifier->lock()->reset();
  return json::Out(nullptr);
}

Answer skin_current(Ctx& c, std::string uuid) {
  auto info = TRY(skin::fetch_current_skin(*c.state.client, *c.state.endpoints, uuid));
  if (!info) return json::Out(nullptr);
  return info->to_json();
}

Answer skin_upload(Ctx& c, std::string uuid, std::string variant, std::string png_base64) {
  TRY_VOID(skin::upload_skin(skin_access(c), uuid, variant, png_base64));
  return json::Out(nullptr);
}

Answer skin_reset(Ctx& c, std::string uuid) {
  TRY_VOID(skin::reset_skin(skin_access(c), uuid));
  return json::Out(nullptr);
}

}  // namespace commands
