#include "auth/account.hpp"

namespace auth::ms {

json::Out Account::to_file_json() const {
  json::Out o = json::Out::object();
  o["uuid"] = uuid;
  o["username"] = username;
  o["mc_access_token"] = mc_access_token;
  o["mc_expires_at"] = mc_expires_at.to_rfc3339();
  o["ms_refresh_token"] = ms_refresh_token;
  return o;
}

json::Out Account::to_ipc_json() const {
  json::Out o = to_file_json();
  o["mc_access_token"] = "";
  o["ms_refresh_token"] = "";
  return o;
}

}  // namespace auth::ms

namespace json {

Result<auth::ms::Account> Reader<auth::ms::Account>::read(const Value& v) {
  auth::ms::Account a;
  Record r(v, "struct Account", 5);
  r.req("uuid", a.uuid)
      .req("username", a.username)
      .req("mc_access_token", a.mc_access_token)
      .req("mc_expires_at", a.mc_expires_at)
      .req("ms_refresh_token", a.ms_refresh_token);
  TRY_VOID(r.done());
  return a;
}

}  // namespace json
