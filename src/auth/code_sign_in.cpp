#include "auth/code_sign_in.hpp"

#include "auth/ms.hpp"
#include "platform/events.hpp"
#include "platform/runtime.hpp"

namespace auth {

Redirect parse_redirect(std::string_view url) {
  Redirect r;
  for (auto& [key, value] : ms::query_pairs(url)) {
    if (key == "code" && !r.code) r.code = value;
    // Both keys share one slot, so whichever comes first in the query is kept.
    if ((key == "error" || key == "error_description") && !r.error) r.error = value;
    if (key == "state" && !r.state) r.state = value;
  }
  return r;
}

bool on_popup_navigation(const CodeSignIn& s, const std::string& url) {
  const std::string redirect = ms::OAuthConfig::from(*s.endpoints).redirect_url;
  if (url.size() < redirect.size() || url.compare(0, redirect.size(), redirect) != 0) return false;
  Redirect r = parse_redirect(url);
  // Captured by value, since the task can outlive this call's arguments.
  platform::Runtime::global().spawn([s, r] { finish_code_sign_in(s, r); });
  return true;
}

void finish_code_sign_in(const CodeSignIn& s, const Redirect& r) {
  s.app->close_auth_popup();
  auto fail = [&](const std::string& message) { s.app->emit(events::kAuthError, message); };

  std::string expected_state;
  {
    auto pending = s.pending_verifier->lock();
    if (!pending->has_value()) {
      fail("missing pkce verifier");
      return;
    }
    expected_state = std::move(**pending);
    pending->reset();
  }
  // The state ties the redirect to the window this process opened.
  if (expected_state.empty() || r.state != expected_state) {
    fail("invalid state in redirect");
    return;
  }
  if (r.error) {
    fail(*r.error);
    return;
  }
  if (!r.code) {
    fail("no code in redirect");
    return;
  }

  auto account = [&] {
    ms::AuthFlow flow(*s.endpoints);
    return flow.exchange_code(*r.code);
  }();
  if (!account) {
    fail(account.error().text());
    return;
  }

  auto store = s.account_store->lock();
  store->upsert(*account);
  if (auto saved = store->save(*s.paths); !saved) {
    fail(saved.error().text());
    return;
  }
  store.unlock();
  s.app->emit(events::kAuthSuccess, account->to_ipc_json());
}

}  // namespace auth
