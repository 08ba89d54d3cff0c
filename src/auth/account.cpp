#include "auth/account.hpp"

namespace auth::ms {

Account Account::ipc_form() const {
  Account a = *this;
  a.mc_access_token.clear();
  a.ms_refresh_token.clear();
  return a;
}

}  // namespace auth::ms
