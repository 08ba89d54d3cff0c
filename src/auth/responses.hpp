#pragma once
// The answers of the Microsoft, Xbox Live and Minecraft services that the sign-in reads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace auth::ms {

// The Microsoft token endpoint's success answer.
struct MsTokenResponse {
  std::string access_token;
  std::string refresh_token;
  int64_t expires_in = 0;
};

// The Microsoft token endpoint's error answer.
struct MsErrorResponse {
  std::string error;
  std::optional<std::string> error_description;
};

struct XblXui {
  std::string uhs;
};

struct XblDisplayClaims {
  std::vector<XblXui> xui;
};

// Xbox Live user authentication and XSTS authorization.
struct XblResponse {
  std::string token;
  XblDisplayClaims display_claims;
};

struct McLoginResponse {
  std::string access_token;
  int64_t expires_in = 0;
};

struct McProfileResponse {
  std::string id;
  std::string name;
};

// The device-code endpoint's answer, also the result of auth_start.
struct DeviceCode {
  std::string device_code;
  std::string user_code;
  std::string verification_uri;
  int64_t expires_in = 0;
  int64_t interval = 0;
  std::string message;

  json::Out to_json() const;
};

}  // namespace auth::ms

namespace json {
template <>
struct Reader<auth::ms::MsTokenResponse> {
  static Result<auth::ms::MsTokenResponse> read(const Value& v);
};
template <>
struct Reader<auth::ms::MsErrorResponse> {
  static Result<auth::ms::MsErrorResponse> read(const Value& v);
};
template <>
struct Reader<auth::ms::XblXui> {
  static Result<auth::ms::XblXui> read(const Value& v);
};
template <>
struct Reader<auth::ms::XblDisplayClaims> {
  static Result<auth::ms::XblDisplayClaims> read(const Value& v);
};
template <>
struct Reader<auth::ms::XblResponse> {
  static Result<auth::ms::XblResponse> read(const Value& v);
};
template <>
struct Reader<auth::ms::McLoginResponse> {
  static Result<auth::ms::McLoginResponse> read(const Value& v);
};
template <>
struct Reader<auth::ms::McProfileResponse> {
  static Result<auth::ms::McProfileResponse> read(const Value& v);
};
template <>
struct Reader<auth::ms::DeviceCode> {
  static Result<auth::ms::DeviceCode> read(const Value& v);
};
}  // namespace json
