/*
 * Builds the page's copy from the json_fields list, blanking both tokens.
 */
#include "auth/account.hpp"

namespace auth::ms {

json::Out Account::to_ipc_json() const {
  json::Out o = to_file_json();
  o["mc_access_token"] = "";
  o["ms_refresh_token"] = "";
  return o;
}

}  // namespace auth::ms
