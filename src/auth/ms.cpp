/*
 * Gets a Microsoft access token through one of three grants (refresh token, authorization code or
 * device code), all sent as forms to the same token URL, and turns it into an Account. Every grant
 * ends in complete_with_ms_token, which runs xbl, xsts, mc_login and mc_profile in that order
 * because each step needs a token from the step before. The first failure ends the chain and is
 * returned as the error. The free functions at the end deal with text and time: profile ids, XSTS
 * denials, expiry instants and the decoding of a redirect's query.
 */
#include "auth/ms.hpp"

#include <limits>

#include "core/uuid.hpp"

namespace auth::ms {
namespace {

// A generic JSON object keeps its keys in ascending byte order; the bodies are written compact.
std::string sorted_json(const nlohmann::json& body) {
  // The replace handler puts U+FFFD in place of invalid UTF-8; the library's default handler would
  // throw here instead.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

http::Request post_json(std::string url, const nlohmann::json& body, http::Headers extra = {}) {
  http::Request r;
  r.method = "POST";
  r.url = std::move(url);
  r.headers.emplace_back("Content-Type", "application/json");
  for (auto& h : extra) r.headers.push_back(std::move(h));
  r.body = sorted_json(body);
  return r;
}

// The header list type doubles as the form's name and value pairs.
http::Request post_form(std::string url, const http::Headers& fields) {
  http::Request r;
  r.method = "POST";
  r.url = std::move(url);
  r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  r.body = http::form_encode(fields);
  return r;
}

// Stands for a reply whose body could not be read, as opposed to a denial that the service spelled
// out.
LauncherError decode_error() {
  return LauncherError::http("error decoding response body");
}

bool is_success(long status) {
  return status >= 200 && status <= 299;
}

// Returns -1 for a character that is no hex digit, so form_decode can test both digits before it
// combines them. Either letter case works: 'b' and 'B' both give 11.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Every byte but ASCII letters, digits and "-._~" as "%XX" with upper-case digits.
std::string percent_encode(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned so that one above 127 cannot give a negative index into kHex.
  // A colon, 0x3A, splits into 3 and 10 and becomes "%3A".
  for (unsigned char c : s) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

// The authorize, token and redirect pages share the ms_login host, while the device-code request
// goes to ms_identity. Device-code polling still uses token_url.
OAuthConfig OAuthConfig::from(const Endpoints& e) {
  OAuthConfig c;
  c.client_id = e.ms_client_id;
  c.scope = std::string(kScope);
  c.redirect_url = e.ms_login + "/oauth20_desktop.srf";
  c.authorize_url = e.ms_login + "/oauth20_authorize.srf";
  c.token_url = e.ms_login + "/oauth20_token.srf";
  c.device_code_url = e.ms_identity + "/consumers/oauth2/v2.0/devicecode";
  return c;
}

// An empty clock is replaced by the system clock, so clock_ can be called without a check.
// AccountStore::token_for relies on this when its own clock argument is left at the default.
AuthFlow::AuthFlow(const Endpoints& endpoints, Clock clock)
    : endpoints_(endpoints),
      config_(OAuthConfig::from(endpoints)),
      clock_(clock ? std::move(clock) : Clock(UtcTime::now)),
      client_(http::ClientOptions{std::string(kUserAgent)}) {}

Result<XblResponse> AuthFlow::xbl(const std::string& ms_access_token) {
  nlohmann::json body = {
      {"Properties",
       {{"AuthMethod", "RPS"}, {"SiteName", kXblSiteName}, {"RpsTicket", ms_access_token}}},
      {"RelyingParty", kXblRelyingParty},
      {"TokenType", "JWT"},
  };
  auto resp = TRY(
      client_.send(post_json(endpoints_.xbl_user + "/user/authenticate", body,
                             {{"Accept", "application/json"}, {"x-xbl-contract-version", "1"}})));
  TRY_VOID(resp.error_for_status());
  auto answer = TRY(resp.json<XblResponse>());
  // The chain takes front() of this list for the user hash, which would be undefined on an empty
  // vector, so an answer without an entry fails here.
  if (answer.display_claims.xui.empty()) return LauncherError::auth("no xui claim");
  return answer;
}

Result<XblResponse> AuthFlow::xsts(const std::string& xbl_token) {
  nlohmann::json body = {
      {"Properties", {{"SandboxId", "RETAIL"}, {"UserTokens", {xbl_token}}}},
      {"RelyingParty", kMcRelyingParty},
      {"TokenType", "JWT"},
  };
  auto resp = TRY(client_.send(
      post_json(endpoints_.xsts + "/xsts/authorize", body, {{"Accept", "application/json"}})));
  // A 401 is handled before the general status check because its body carries the reason for the
  // denial, which xsts_denied_message turns into text. If the body is not JSON, the decode error
  // is returned instead.
  if (resp.status == 401) {
    auto parsed = json::parse(resp.body);
    if (!parsed) return decode_error();
    return LauncherError::auth(xsts_denied_message(*parsed));
  }
  TRY_VOID(resp.error_for_status());
  return resp.json<XblResponse>();
}

Result<McLoginResponse> AuthFlow::mc_login(const std::string& user_hash,
                                           const std::string& xsts_token) {
  // Joins the hash from the xbl step with the token from the xsts step: hash "12" and token "ab"
  // give "XBL3.0 x=12;ab".
  nlohmann::json body = {{"identityToken", "XBL3.0 x=" + user_hash + ";" + xsts_token}};
  auto resp = TRY(
      client_.send(post_json(endpoints_.mc_services + "/authentication/login_with_xbox", body)));
  TRY_VOID(resp.error_for_status());
  return resp.json<McLoginResponse>();
}

Result<McProfileResponse> AuthFlow::mc_profile(const std::string& mc_access_token) {
  auto resp = TRY(client_.get(endpoints_.mc_services + "/minecraft/profile",
                              {{"Authorization", "Bearer " + mc_access_token}}));
  // Tested ahead of the general status check so that the player gets this message rather than a
  // bare HTTP error.
  if (resp.status == 404) return LauncherError::auth("Microsoft account does not own Minecraft");
  TRY_VOID(resp.error_for_status());
  return resp.json<McProfileResponse>();
}

Result<Account> AuthFlow::complete_with_ms_token(const std::string& ms_access_token,
                                                 const std::string& ms_refresh_token) {
  auto user = TRY(xbl(ms_access_token));
  // The hash is taken from the Xbox Live answer; of the XSTS answer only the token is used, which
  // is why xsts does not check its claims list.
  std::string user_hash = user.display_claims.xui.front().uhs;
  auto xsts_answer = TRY(xsts(user.token));
  auto login = TRY(mc_login(user_hash, xsts_answer.token));
  auto profile = TRY(mc_profile(login.access_token));

  Account a;
  a.uuid = format_uuid(profile.id);
  // The expiry is that of the Minecraft token, counted from the moment the whole chain is done.
  // The lifetime of the Microsoft token is not kept.
  auto expires = expiry_after(clock_(), login.expires_in);
  if (!expires) return LauncherError::auth("token lifetime out of range");
  a.username = std::move(profile.name);
  a.mc_access_token = std::move(login.access_token);
  a.mc_expires_at = *expires;
  a.ms_refresh_token = ms_refresh_token;
  return a;
}

// Shared by refresh and exchange_code, which need no detail from a failed answer. poll_device_code
// sends its own request because it has to read the error body.
Result<MsTokenResponse> AuthFlow::token_grant(const http::Headers& fields) {
  auto resp = TRY(client_.send(post_form(config_.token_url, fields)));
  TRY_VOID(resp.error_for_status());
  return resp.json<MsTokenResponse>();
}

Result<Account> AuthFlow::refresh(const std::string& refresh_token) {
  auto tokens = TRY(token_grant({{"grant_type", "refresh_token"},
                                 {"client_id", config_.client_id},
                                 {"scope", config_.scope},
                                 {"refresh_token", refresh_token}}));
  // Hands on the refresh token from the answer, not the one passed in, so the account ends up with
  // the newly issued one.
  return complete_with_ms_token(tokens.access_token, tokens.refresh_token);
}

// The redirect_uri field repeats the address that begin_code_flow put in the authorize URL,
// because OAuth requires the two to be identical. Both read config_.redirect_url, which keeps them
// in step.
Result<Account> AuthFlow::exchange_code(const std::string& code) {
  auto tokens = TRY(token_grant({{"client_id", config_.client_id},
                                 {"scope", config_.scope},
                                 {"code", code},
                                 {"redirect_uri", config_.redirect_url},
                                 {"grant_type", "authorization_code"}}));
  return complete_with_ms_token(tokens.access_token, tokens.refresh_token);
}

AuthCodeSession AuthFlow::begin_code_flow() const {
  AuthCodeSession s;
  s.state = uuid::random_hex(16);  // 128 bits
  // The redirect address and the scope contain reserved characters and are escaped: each "::" in
  // the scope becomes "%3A%3A". The state is hex digits and goes in as it is. It is also returned
  // beside the URL so that the caller can compare it with the redirect's.
  s.auth_url = config_.authorize_url + "?client_id=" + config_.client_id +
               "&response_type=code&redirect_uri=" + percent_encode(config_.redirect_url) +
               "&scope=" + percent_encode(config_.scope) +
               "&prompt=select_account&state=" + s.state;
  return s;
}

Result<DeviceCode> AuthFlow::request_device_code() {
  auto resp = TRY(client_.send(post_form(
      config_.device_code_url, {{"client_id", config_.client_id}, {"scope", config_.scope}})));
  TRY_VOID(resp.error_for_status());
  return resp.json<DeviceCode>();
}

// Sends one request and does not wait or repeat; pacing the polls is up to the caller. A granted
// code runs the whole chain before this returns, so an error can also come from one of the later
// services.
Result<std::optional<Account>> AuthFlow::poll_device_code(const std::string& device_code) {
  auto resp = TRY(client_.send(
      post_form(config_.token_url, {{"grant_type", "urn:ietf:params:oauth:grant-type:device_code"},
                                    {"client_id", config_.client_id},
                                    {"device_code", device_code}})));
  if (!is_success(resp.status)) {
    auto err = json::from_str<MsErrorResponse>(resp.body);
    // A failure body that is not the expected error record is quoted whole after the status line,
    // since there is no error code to go by.
    if (!err)
      return LauncherError::auth("unexpected " + status_line(resp.status) + ": " + resp.body);
    // Still waiting is not a failure: the empty optional tells the caller to ask again later. The
    // two cases below end the sign-in with errors of their own, and any other code becomes the
    // message text.
    if (err->error == "authorization_pending") return std::optional<Account>{};
    if (err->error == "authorization_declined") return LauncherError::auth_declined();
    if (err->error == "expired_token") return LauncherError::auth_expired();
    return LauncherError::auth(err->error);
  }
  auto tokens = TRY(json::from_str<MsTokenResponse>(resp.body));
  return std::optional<Account>(
      TRY(complete_with_ms_token(tokens.access_token, tokens.refresh_token)));
}

std::string format_uuid(std::string_view id) {
  // Only the length and the absence of hyphens are tested, not that the characters are hex digits.
  // "0123456789abcdef0123456789abcdef" becomes "01234567-89ab-cdef-0123-456789abcdef".
  if (id.size() != 32 || id.find('-') != std::string_view::npos) return std::string(id);
  std::string out;
  out.reserve(36);
  out.append(id.substr(0, 8)).append("-").append(id.substr(8, 4)).append("-");
  out.append(id.substr(12, 4)).append("-").append(id.substr(16, 4)).append("-");
  out.append(id.substr(20, 12));
  return out;
}

std::string xsts_denied_message(const json::Value& body) {
  static const char* const kMessages[] = {
      "no Xbox account linked to this Microsoft account",
      "XSTS denied",
      "Xbox Live is not available in your country",
      "adult verification required",
      "adult verification required",
      "account is a child \u2014 needs to be added to a Family",
  };
  constexpr int64_t kFirst = 2148916233;
  // Stays 0 when the body is no object, or XErr is missing, not an integer or too large for
  // int64_t. As 0 is below kFirst, those cases get the general message.
  int64_t xerr = 0;
  if (body.is_object()) {
    if (const json::Value* v = body.find("XErr")) {
      if (v->type == json::Type::Int)
        xerr = v->i;
      else if (v->type == json::Type::UInt &&
               v->u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        xerr = static_cast<int64_t>(v->u);
    }
  }
  // Compared before subtracting, so a number near the lower limit cannot overflow.
  if (xerr >= kFirst && xerr - kFirst < 6) return kMessages[xerr - kFirst];
  return "XSTS denied";
}

std::optional<UtcTime> expiry_after(UtcTime now, int64_t expires_in) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Taking off 60 seconds makes a token count as expired a minute early: a lifetime of 3600 gives
  // now plus 3540. The guard avoids overflow in the subtraction for values near the lower limit.
  int64_t d = expires_in < kMin + 60 ? kMin : expires_in - 60;
  UtcTime t = now.plus_seconds(d);
  // 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z: what the four-digit year can hold.
  constexpr int64_t kEarliest = -62167219200;
  constexpr int64_t kLatest = 253402300799;
  if (t.secs < kEarliest || t.secs > kLatest) return std::nullopt;
  return t;
}

std::string form_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 &&
               hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

http::Headers query_pairs(std::string_view url) {
  http::Headers out;
  size_t q = url.find('?');
  if (q == std::string_view::npos) return out;
  std::string_view query = url.substr(q + 1);
  size_t hash = query.find('#');
  // The fragment is cut off first so that it cannot become part of the last value.
  if (hash != std::string_view::npos) query = query.substr(0, hash);
  while (!query.empty()) {
    size_t amp = query.find('&');
    // Without a further "&", amp is npos and substr takes all that is left; the next line then
    // empties query and the loop ends.
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string_view key = pair.substr(0, eq);
    std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    // Decoding comes after splitting, so an escaped "&" or "=" stays inside its value. The query
    // "code=a%26b&&state" gives code with "a&b" and state with an empty value; the empty pair is
    // skipped.
    out.emplace_back(form_decode(key), form_decode(value));
  }
  return out;
}

std::string status_line(long status) {
  return std::to_string(status) + " " + http::reason_phrase(status);
}

}  // namespace auth::ms
