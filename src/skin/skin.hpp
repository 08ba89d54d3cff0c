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
#include "core/json_fields.hpp"
#include "paths/paths.hpp"
#include "platform/fair_mutex.hpp"
#include "platform/http/client.hpp"

namespace skin {

struct SessionProperty {
  std::string name;
  std::string value;
  static auto json_fields() {
    return json::fields("struct SessionProperty", json::req("name", &SessionProperty::name),
                        json::req("value", &SessionProperty::value));
  }
};
struct SessionProfile {
  std::vector<SessionProperty> properties;
  static auto json_fields() {
    return json::fields("struct SessionProfile",
                        json::req("properties", &SessionProfile::properties));
  }
};
struct SkinMeta {
  std::optional<std::string> model;
  static auto json_fields() {
    return json::fields("struct SkinMeta", json::opt("model", &SkinMeta::model));
  }
};
struct SkinTexture {
  std::string url;
  std::optional<SkinMeta> metadata;
  static auto json_fields() {
    return json::fields("struct SkinTexture", json::req("url", &SkinTexture::url),
                        json::opt("metadata", &SkinTexture::metadata));
  }
};
struct Textures {
  std::optional<SkinTexture> skin;  // "SKIN"
  // Absent is allowed in the object form; the array form must hold the element (null allowed).
  static auto json_fields() {
    return json::fields("struct Textures", json::opt_positional("SKIN", &Textures::skin));
  }
};
struct TexturesPayload {
  Textures textures;
  static auto json_fields() {
    return json::fields("struct TexturesPayload",
                        json::req("textures", &TexturesPayload::textures));
  }
};

struct SkinInfo {
  std::string url;
  std::string variant;  // "slim" or "classic"
  json::Out to_json() const { return json::write(*this); }
  static auto json_fields() {
    return json::fields("struct SkinInfo", json::req("url", &SkinInfo::url),
                        json::req("variant", &SkinInfo::variant));
  }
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
