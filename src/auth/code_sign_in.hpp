#pragma once
// The sign-in window's side of the authorization-code sign-in: what its navigation handler does
// with the desktop redirect, and the task that redeems the code and stores the account.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "auth/store.hpp"
#include "config/endpoints.hpp"
#include "paths/paths.hpp"
#include "platform/app_handle.hpp"
#include "platform/fair_mutex.hpp"

namespace auth {

// What one sign-in window holds for its lifetime.
struct CodeSignIn {
  std::shared_ptr<AppHandle> app;
  platform::Shared<AccountStore> account_store;
  platform::Shared<std::optional<std::string>> pending_verifier;
  std::shared_ptr<const Paths> paths;
  std::shared_ptr<const Endpoints> endpoints;
};

// The parts of the redirect's query the sign-in uses.
struct Redirect {
  std::optional<std::string> code;   // the first "code"
  std::optional<std::string> error;  // the first "error" or "error_description"
  std::optional<std::string> state;  // the first "state"
};

Redirect parse_redirect(std::string_view url);

// The navigation test: a URL that begins with the desktop redirect URL starts the sign-in task on
// the run time and is stopped (true); anything else loads normally (false).
bool on_popup_navigation(const CodeSignIn& s, const std::string& url);

// The task: closes the window, checks the pending sign-in and its state, redeems the code, runs
// the chain, stores the account, and emits exactly one of auth:success and auth:error.
void finish_code_sign_in(const CodeSignIn& s, const Redirect& r);

}  // namespace auth
