/*
 * Reads the JSON answers of the sign-in services into their structs, one Reader per struct. Each
 * reader names its keys on a Record, checks done() and only then returns the struct, so a failed
 * read gives an error and not a half-filled value. Xbox answers nest: XblResponse reads
 * XblDisplayClaims, which reads a list of XblXui.
 */
#include "auth/responses.hpp"

namespace auth::ms {

json::Out DeviceCode::to_json() const {
  json::Out o = json::Out::object();
  o["device_code"] = device_code;
  o["user_code"] = user_code;
  o["verification_uri"] = verification_uri;
  o["expires_in"] = expires_in;
  o["interval"] = interval;
  o["message"] = message;
  return o;
}

}  // namespace auth::ms

namespace json {

using namespace auth::ms;

// The number given to Record is the count of fields named below it, and the order of the calls
// matters for the array form, where values have no keys. A new field has to be added to both.
Result<MsTokenResponse> Reader<MsTokenResponse>::read(const Value& v) {
  MsTokenResponse t;
  Record r(v, "struct MsTokenResponse", 3);
  r.req("access_token", t.access_token)
      .req("refresh_token", t.refresh_token)
      .req("expires_in", t.expires_in);
  TRY_VOID(r.done());
  return t;
}

Result<MsErrorResponse> Reader<MsErrorResponse>::read(const Value& v) {
  MsErrorResponse e;
  Record r(v, "struct MsErrorResponse", 2);
  r.req("error", e.error);
  // The array form holds exactly both fields; the object form may leave the description out.
  if (v.is_array())
    r.req("error_description", e.error_description);
  else
    r.opt("error_description", e.error_description);
  TRY_VOID(r.done());
  return e;
}

Result<XblXui> Reader<XblXui>::read(const Value& v) {
  XblXui x;
  Record r(v, "struct XblXui", 1);
  r.req("uhs", x.uhs);
  TRY_VOID(r.done());
  return x;
}

// An empty xui list is not refused here; AuthFlow::xbl makes that check.
Result<XblDisplayClaims> Reader<XblDisplayClaims>::read(const Value& v) {
  XblDisplayClaims c;
  Record r(v, "struct XblDisplayClaims", 1);
  r.req("xui", c.xui);
  TRY_VOID(r.done());
  return c;
}

// These two keys start with a capital letter, unlike those of the other answers. The same struct
// serves the xbl and xsts steps.
Result<XblResponse> Reader<XblResponse>::read(const Value& v) {
  XblResponse x;
  Record r(v, "struct XblResponse", 2);
  r.req("Token", x.token).req("DisplayClaims", x.display_claims);
  TRY_VOID(r.done());
  return x;
}

Result<McLoginResponse> Reader<McLoginResponse>::read(const Value& v) {
  McLoginResponse m;
  Record r(v, "struct McLoginResponse", 2);
  r.req("access_token", m.access_token).req("expires_in", m.expires_in);
  TRY_VOID(r.done());
  return m;
}

Result<McProfileResponse> Reader<McProfileResponse>::read(const Value& v) {
  McProfileResponse p;
  Record r(v, "struct McProfileResponse", 2);
  r.req("id", p.id).req("name", p.name);
  TRY_VOID(r.done());
  return p;
}

Result<DeviceCode> Reader<DeviceCode>::read(const Value& v) {
  DeviceCode d;
  Record r(v, "struct DeviceCode", 6);
  r.req("device_code", d.device_code)
      .req("user_code", d.user_code)
      .req("verification_uri", d.verification_uri)
      .req("expires_in", d.expires_in)
      .req("interval", d.interval)
      .req("message", d.message);
  TRY_VOID(r.done());
  return d;
}

}  // namespace json
