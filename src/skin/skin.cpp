/*
 * Looks up a profile's skin and replaces or removes the skin of a stored account over HTTP. The
 * lookup needs no token: it fetches the session profile, finds its textures property, decodes that
 * from Base64 and parses the JSON inside with the readers at the end. Upload and reset first take
 * an account from the store and send their request after the store's lock is released. A profile
 * without a skin gives an empty optional, while failed transport, decoding or parsing comes back
 * as an error.
 */
#include "skin/skin.hpp"

#include <cstdint>

#include "auth/ms.hpp"
#include "core/uuid.hpp"

namespace skin {
namespace {

// Gives the 6-bit value of a Base64 symbol, or -1 for other bytes, including '=', which the
// decoder handles itself.
int symbol_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The byte is printed as a decimal number, so a line feed at position 4 reads "Invalid symbol 10,
// offset 4."
LauncherError invalid_symbol(size_t offset, unsigned char byte) {
  return LauncherError::other("Invalid symbol " + std::to_string(byte) + ", offset " +
                              std::to_string(offset) + ".");
}

bool is_success(long status) {
  return status >= 200 && status <= 299;
}

bool is_profile_id(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// The stored account with a valid token; the lock is held only for this.
Result<auth::ms::Account> account_for(const SkinAccess& access, const std::string& uuid) {
  auto store = access.accounts.lock();
  return store->token_for(access.paths, uuid, access.endpoints);
}

// Builds the two form parts, variant and file, by hand. The CRLFs are part of the format: an empty
// line ends each part's headers, and the closing boundary carries two extra dashes. The PNG may
// contain zero bytes, which std::string keeps.
std::string multipart_body(const std::string& boundary, const std::string& variant,
                           const std::string& png) {
  std::string b;
  b += "--" + boundary + "\r\n";
  b += "Content-Disposition: form-data; name=\"variant\"\r\n\r\n";
  b += variant + "\r\n";
  b += "--" + boundary + "\r\n";
  b += "Content-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n";
  b += "Content-Type: image/png\r\n\r\n";
  b += png + "\r\n";
  b += "--" + boundary + "--\r\n";
  return b;
}

}  // namespace

json::Out SkinInfo::to_json() const {
  json::Out o = json::Out::object();
  o["url"] = url;
  o["variant"] = variant;
  return o;
}

Result<std::string> base64_decode(std::string_view in) {
  const size_t n = in.size();
  // The final group is held back for the padding checks even when it is complete: 8 characters
  // give a body of 4 and a tail of 4, 6 give 4 and 2, and 3 give 0 and 3.
  const size_t rem = n % 4;
  // A single stray byte at the end (a line break, say) is named before anything else.
  if (rem == 1) {
    unsigned char last = static_cast<unsigned char>(in[n - 1]);
    if (last != '=' && symbol_value(last) < 0) return invalid_symbol(n - 1, last);
  }
  // Every quad but the last (complete or not) is plain data.
  const size_t body_end = rem != 0 ? n - rem : (n >= 4 ? n - 4 : 0);
  std::string out;
  out.reserve(n / 4 * 3);
  for (size_t i = 0; i < body_end; i += 4) {
    uint32_t quad = 0;
    // Four 6-bit values make 24 bits, written out as three bytes from the top. Padding is an
    // invalid symbol here, since it may stand only in the final group.
    for (size_t k = 0; k < 4; ++k) {
      unsigned char c = static_cast<unsigned char>(in[i + k]);
      int v = symbol_value(c);
      if (v < 0) return invalid_symbol(i + k, c);
      quad = quad << 6 | static_cast<uint32_t>(v);
    }
    out += static_cast<char>(quad >> 16);
    out += static_cast<char>(quad >> 8 & 0xff);
    out += static_cast<char>(quad & 0xff);
  }
  // The last quad, with its padding.
  uint32_t morsels[4] = {0, 0, 0, 0};
  size_t count = 0, padding = 0, first_pad = 0;
  unsigned char last_symbol = 0;
  for (size_t k = 0; body_end + k < n; ++k) {
    unsigned char c = static_cast<unsigned char>(in[body_end + k]);
    if (c == '=') {
      // One byte needs at least two symbols, so '=' cannot be first or second in the group.
      if (k < 2) return invalid_symbol(body_end + k, c);
      if (padding == 0) first_pad = k;
      ++padding;
      continue;
    }
    // Data after padding is reported at the first '=', not at the symbol that follows it: "QQ=A"
    // names offset 2.
    if (padding > 0) return invalid_symbol(body_end + first_pad, '=');
    int v = symbol_value(c);
    if (v < 0) return invalid_symbol(body_end + k, c);
    last_symbol = c;
    morsels[count++] = static_cast<uint32_t>(v);
  }
  // A lone symbol carries only 6 bits, less than a byte: "AAAAB" fails with length 5. Empty input
  // passes and decodes to an empty string.
  if (n > 0 && count < 2)
    return LauncherError::other("Invalid input length: " + std::to_string(body_end + count));
  // Padding is mandatory: "QQ" and "QQ=" fail here, "QQ==" passes.
  if ((padding + count) % 4 != 0) return LauncherError::other("Invalid padding");
  // Two, three or four symbols yield one, two or three bytes.
  const size_t bytes = count * 6 / 8;
  // The symbols are packed from the top bit down, and the mask covers what lies below the whole
  // bytes. "QQ==" gives 0x41000000, whose low 24 bits are zero, so it decodes to "A". "QR==" gives
  // 0x41100000 and is rejected for its leftover bit, which keeps one encoding per value.
  uint32_t num = morsels[0] << 26 | morsels[1] << 20 | morsels[2] << 14 | morsels[3] << 8;
  uint32_t mask = bytes == 0 ? ~0u : ~0u >> (bytes * 8);
  if (count > 0 && (num & mask) != 0)
    return LauncherError::other("Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                                std::to_string(body_end + count - 1) + ".");
  for (size_t k = 0; k < bytes; ++k) out += static_cast<char>(num >> (24 - 8 * k) & 0xff);
  return out;
}

Result<std::optional<SkinInfo>> fetch_current_skin(http::Client& client, const Endpoints& e,
                                                   std::string_view uuid) {
  // Dashes are dropped wherever they stand, so the 36-character form becomes the 32 hex digits the
  // check below expects.
  std::string id;
  for (char c : uuid)
    if (c != '-') id += c;
  // Only a profile id goes into the address.
  if (!is_profile_id(id)) return std::optional<SkinInfo>{};
  auto resp = TRY(client.get(e.mojang_session + "/session/minecraft/profile/" + id));
  // An answer outside 2xx counts as no skin, whereas a failed request has already returned its
  // error above.
  if (!is_success(resp.status)) return std::optional<SkinInfo>{};
  auto profile = TRY(resp.json<SessionProfile>());
  const SessionProperty* textures = nullptr;
  for (const auto& p : profile.properties) {
    if (p.name == "textures") {
      textures = &p;
      break;
    }
  }
  if (!textures) return std::optional<SkinInfo>{};
  // The property's value is itself Base64 around a second JSON document.
  auto decoded = base64_decode(textures->value);
  if (!decoded) return LauncherError::other("textures base64: " + decoded.error().payload());
  auto payload = TRY(json::from_str<TexturesPayload>(*decoded));
  if (!payload.textures.skin) return std::optional<SkinInfo>{};
  const SkinTexture& s = *payload.textures.skin;
  // Missing metadata, a missing model or any other model name means classic.
  bool slim = s.metadata && s.metadata->model && *s.metadata->model == "slim";
  return std::optional<SkinInfo>(SkinInfo{s.url, slim ? "slim" : "classic"});
}

Status upload_skin(const SkinAccess& access, const std::string& uuid, const std::string& variant,
                   const std::string& png_base64) {
  // The account comes first, so a token failure is reported before a bad image. The image is
  // decoded before anything is sent.
  auto account = TRY(account_for(access, uuid));
  auto png = base64_decode(png_base64);
  if (!png) return LauncherError::other("bad base64: " + png.error().payload());
  // The boundary must not occur inside the image, hence the random part; the header and the body
  // have to use the same one.
  const std::string boundary = "zarvi-" + uuid::random_hex(16);
  http::Request r;
  r.method = "POST";
  r.url = access.endpoints.mc_services + "/minecraft/profile/skins";
  r.headers = {{"Authorization", "Bearer " + account.mc_access_token},
               {"Content-Type", "multipart/form-data; boundary=" + boundary}};
  r.body = multipart_body(boundary, variant, *png);
  auto resp = TRY(access.client.send(r));
  if (is_success(resp.status)) return {};
  // The server's reply goes into the error text along with the status.
  return LauncherError::other("Skin-Upload fehlgeschlagen (" + auth::ms::status_line(resp.status) +
                              "): " + resp.body);
}

Status reset_skin(const SkinAccess& access, const std::string& uuid) {
  auto account = TRY(account_for(access, uuid));
  http::Request r;
  r.method = "DELETE";
  // Deleting the active skin is what brings the default back; no body is sent.
  r.url = access.endpoints.mc_services + "/minecraft/profile/skins/active";
  r.headers = {{"Authorization", "Bearer " + account.mc_access_token}};
  auto resp = TRY(access.client.send(r));
  if (is_success(resp.status)) return {};
  return LauncherError::other("Skin-Reset fehlgeschlagen (" + auth::ms::status_line(resp.status) +
                              "): " + resp.body);
}

}  // namespace skin

namespace json {

using namespace skin;

// The readers share one pattern: the record gets the type's name and field count, the fields are
// bound as required or optional, and done() is checked before the struct is returned. A new field
// needs the count raised too.
Result<SessionProperty> Reader<SessionProperty>::read(const Value& v) {
  SessionProperty p;
  Record r(v, "struct SessionProperty", 2);
  r.req("name", p.name).req("value", p.value);
  TRY_VOID(r.done());
  return p;
}

Result<SessionProfile> Reader<SessionProfile>::read(const Value& v) {
  SessionProfile p;
  Record r(v, "struct SessionProfile", 1);
  r.req("properties", p.properties);
  TRY_VOID(r.done());
  return p;
}

Result<SkinMeta> Reader<SkinMeta>::read(const Value& v) {
  SkinMeta m;
  Record r(v, "struct SkinMeta", 1);
  r.opt("model", m.model);
  TRY_VOID(r.done());
  return m;
}

// A texture must have its URL, but metadata may be absent, which the lookup treats as classic.
Result<SkinTexture> Reader<SkinTexture>::read(const Value& v) {
  SkinTexture t;
  Record r(v, "struct SkinTexture", 2);
  r.req("url", t.url).opt("metadata", t.metadata);
  TRY_VOID(r.done());
  return t;
}

Result<Textures> Reader<Textures>::read(const Value& v) {
  Textures t;
  Record r(v, "struct Textures", 1);
  // Absent is allowed in the object form; the array form must hold the element (null allowed).
  if (v.is_array())
    r.req("SKIN", t.skin);
  else
    r.opt("SKIN", t.skin);
  TRY_VOID(r.done());
  return t;
}

// Reading the textures field leads on through the readers for Textures, SkinTexture and SkinMeta.
Result<TexturesPayload> Reader<TexturesPayload>::read(const Value& v) {
  TexturesPayload p;
  Record r(v, "struct TexturesPayload", 1);
  r.req("textures", p.textures);
  TRY_VOID(r.done());
  return p;
}

}  // namespace json
