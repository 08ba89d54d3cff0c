#pragma once
// The Microsoft sign-in: the OAuth configuration and the token chain from a Microsoft access token
// through Xbox Live, XSTS and the Minecraft services to an Account.
#include <optional>
#include <string>
#include <string_view>

#include "auth/account.hpp"
#include "auth/responses.hpp"
#include "config/endpoints.hpp"
#include "core/time.hpp"
#include "platform/http/client.hpp"

namespace auth::ms {

// Values fixed by the Xbox Live and Minecraft services.
inline constexpr std::string_view kXblSiteName = "user.auth.xboxlive.com";
inline constexpr std::string_view kScope = "service::user.auth.xboxlive.com::MBI_SSL";
inline constexpr std::string_view kXblRelyingParty = "http://auth.xboxlive.com";
inline constexpr std::string_view kMcRelyingParty = "rp://api.minecraftservices.com/";
// Every sign-in client's user agent.
inline constexpr std::string_view kUserAgent = "ZarviLauncher/0.1";

// The Microsoft OAuth values, with the hosts taken from the service addresses.
struct OAuthConfig {
  std::string client_id;
  std::string scope;
  std::string redirect_url;   // the desktop redirect page
  std::string authorize_url;  // the authorize endpoint
  std::string token_url;
  std::string device_code_url;

  static OAuthConfig from(const Endpoints& e);
};

// What the sign-in window opens: the authorize URL with a fresh random state that the redirect
// must carry back.
struct AuthCodeSession {
  std::string state;
  std::string auth_url;
};

// The sign-in client. Each sign-in or refresh builds its own, with its own HTTP connections.
class AuthFlow {
 public:
  explicit AuthFlow(const Endpoints& endpoints, Clock clock = UtcTime::now);
  AuthFlow(const AuthFlow&) = delete;
  AuthFlow& operator=(const AuthFlow&) = delete;

  const OAuthConfig& config() const { return config_; }

  // The token chain: Xbox Live, XSTS, Minecraft login and profile. Stores nothing.
  Result<Account> complete_with_ms_token(const std::string& ms_access_token,
                                         const std::string& ms_refresh_token);
  // The refresh-token grant followed by the chain.
  Result<Account> refresh(const std::string& refresh_token);
  // The authorization-code grant of the sign-in window followed by the chain.
  Result<Account> exchange_code(const std::string& code);
  // The sign-in window's authorize URL; makes no request.
  AuthCodeSession begin_code_flow() const;
  // The device-code request.
  Result<DeviceCode> request_device_code();
  // One device-code token request: an account when granted, none while the player has not
  // finished yet.
  Result<std::optional<Account>> poll_device_code(const std::string& device_code);

  // The four steps of the chain.
  Result<XblResponse> xbl(const std::string& ms_access_token);
  Result<XblResponse> xsts(const std::string& xbl_token);
  Result<McLoginResponse> mc_login(const std::string& user_hash, const std::string& xsts_token);
  Result<McProfileResponse> mc_profile(const std::string& mc_access_token);

 private:
  Result<MsTokenResponse> token_grant(const http::Headers& fields);

  Endpoints endpoints_;
  OAuthConfig config_;
  Clock clock_;
  http::Client client_;
};

// A 32-character profile id in the hyphenated 8-4-4-4-12 form; any other text unchanged.
std::string format_uuid(std::string_view id);

// The message of an XSTS 401 answer's body (already parsed as JSON).
std::string xsts_denied_message(const json::Value& body);

// now + (expires_in - 60) seconds, saturating; none when the instant cannot be written as an
// RFC 3339 date-time (years 0 to 9999).
std::optional<UtcTime> expiry_after(UtcTime now, int64_t expires_in);

// "+" to space and percent escapes decoded, as in a form or a query.
std::string form_decode(std::string_view s);
// The query of a URL as decoded key-value pairs, in order (none without a query).
http::Headers query_pairs(std::string_view url);
// "400 Bad Request": the status and its standard reason phrase.
std::string status_line(long status);

}  // namespace auth::ms
