#pragma once
// The skin commands: the current skin from the session server, upload and reset at the
// Minecraft services.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/store.hpp"
#include "config/endpoints.hpp"
#include "core/json.hpp"
#include "paths/paths.hpp"
#include "platform/fair_mutex.hpp"
#include "platform/http/client.hpp"

namespace skin {

struct SessionProperty {
  std::string name;
  std::string value;
};
struct SessionProfile {
  std::vector<SessionProperty> properties;
};
struct SkinMeta {
  std::optional<std::string> model;
};
struct SkinTexture {
  std::string url;
  std::optional<SkinMeta> metadata;
};
struct Textures {
  std::optional<SkinTexture> skin;  // "SKIN"
};
struct TexturesPayload {
  Textures textures;
};

struct SkinInfo {
  std::string url;
  std::string variant;  // "slim" or "classic"
  json::Out to_json() const;
};

// Strict standard Base64 (RFC 4648 alphabet, canonical "=" padding, no white space, zero
// data-free bits). The error is LauncherError::Other with the decoder's message alone, e.g.
// "Invalid padding".
Result<std::string> base64_decode(std::string_view text);

// The current skin of a profile uuid (dashes allowed), or none.
Result<std::optional<SkinInfo>> fetch_current_skin(http::Client& client, const Endpoints& e,
                                                   std::string_view uuid);
// What a skin change needs: the account store that yields a valid token, and the services.
struct SkinAccess {
  platform::FairMutex<auth::AccountStore>& accounts;
  const Paths& paths;
  const Endpoints& endpoints;
  http::Client& client;
};

// Replaces the stored account's skin with the PNG image.
Status upload_skin(const SkinAccess& access, const std::string& uuid, const std::string& variant,
                   const std::string& png_base64);
// Returns the stored account to the default skin.
Status reset_skin(const SkinAccess& access, const std::string& uuid);

}  // namespace skin

namespace json {
template <>
struct Reader<skin::SessionProperty> {
  static Result<skin::SessionProperty> read(const Value& v);
};
template <>
struct Reader<skin::SessionProfile> {
  static Result<skin::SessionProfile> read(const Value& v);
};
template <>
struct Reader<skin::SkinMeta> {
  static Result<skin::SkinMeta> read(const Value& v);
};
template <>
struct Reader<skin::SkinTexture> {
  static Result<skin::SkinTexture> read(const Value& v);
};
template <>
struct Reader<skin::Textures> {
  static Result<skin::Textures> read(const Value& v);
};
template <>
struct Reader<skin::TexturesPayload> {
  static Result<skin::TexturesPayload> read(const Value& v);
};
}  // namespace json
