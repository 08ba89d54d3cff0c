#pragma once
// The answers of the Microsoft, Xbox Live and Minecraft services that the sign-in reads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"

namespace auth::ms {

// The Microsoft token endpoint's success answer.
struct MsTokenResponse {
  std::string access_token;
  std::string refresh_token;
  int64_t expires_in = 0;
  static auto json_fields() {
    return json::fields("struct MsTokenResponse",
                        json::req("access_token", &MsTokenResponse::access_token),
                        json::req("refresh_token", &MsTokenResponse::refresh_token),
                        json::req("expires_in", &MsTokenResponse::expires_in));
  }
};

// The Microsoft token endpoint's error answer.
struct MsErrorResponse {
  std::string error;
  std::optional<std::string> error_description;
  // The array form holds exactly both fields; the object form may leave the description out.
  static auto json_fields() {
    return json::fields(
        "struct MsErrorResponse", json::req("error", &MsErrorResponse::error),
        json::opt_positional("error_description", &MsErrorResponse::error_description));
  }
};

struct XblXui {
  std::string uhs;
  static auto json_fields() {
    return json::fields("struct XblXui", json::req("uhs", &XblXui::uhs));
  }
};

struct XblDisplayClaims {
  std::vector<XblXui> xui;
  static auto json_fields() {
    return json::fields("struct XblDisplayClaims", json::req("xui", &XblDisplayClaims::xui));
  }
};

// Xbox Live user authentication and XSTS authorization.
struct XblResponse {
  std::string token;
  XblDisplayClaims display_claims;
  static auto json_fields() {
    return json::fields("struct XblResponse", json::req("Token", &XblResponse::token),
                        json::req("DisplayClaims", &XblResponse::display_claims));
  }
};

struct McLoginResponse {
  std::string access_token;
  int64_t expires_in = 0;
  static auto json_fields() {
    return json::fields("struct McLoginResponse",
                        json::req("access_token", &McLoginResponse::access_token),
                        json::req("expires_in", &McLoginResponse::expires_in));
  }
};

struct McProfileResponse {
  std::string id;
  std::string name;
  static auto json_fields() {
    return json::fields("struct McProfileResponse", json::req("id", &McProfileResponse::id),
                        json::req("name", &McProfileResponse::name));
  }
};

// The device-code endpoint's answer, also the result of auth_start.
struct DeviceCode {
  std::string device_code;
  std::string user_code;
  std::string verification_uri;
  int64_t expires_in = 0;
  int64_t interval = 0;
  std::string message;

  json::Out to_json() const { return json::write(*this); }
  static auto json_fields() {
    return json::fields("struct DeviceCode", json::req("device_code", &DeviceCode::device_code),
                        json::req("user_code", &DeviceCode::user_code),
                        json::req("verification_uri", &DeviceCode::verification_uri),
                        json::req("expires_in", &DeviceCode::expires_in),
                        json::req("interval", &DeviceCode::interval),
                        json::req("message", &DeviceCode::message));
  }
};

}  // namespace auth::ms
