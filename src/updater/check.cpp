/*
 * Fetches the release manifest, compares its version with the running one and remembers what was
 * offered. check_update does this in a row; the JSON reader at the end turns the body into a
 * Manifest. The Offers record links this check to the later download: it is guarded by a mutex,
 * holds one offer and is replaced by each successful check.
 */
#include "updater/check.hpp"

#include <set>

#include "updater/version.hpp"

namespace updater {

void Offers::remember(Offer o) {
  std::lock_guard lk(mu_);
  last_ = std::move(o);
}

std::optional<Offers::Offer> Offers::last() const {
  std::lock_guard lk(mu_);
  return last_;
}

Offers& process_offers() {
  static Offers offers;
  return offers;
}

Result<Manifest> read_manifest(std::string_view body) {
  auto m = json::from_str<Manifest>(body);
  if (!m) return LauncherError::http("error decoding response body");
  return std::move(m).value();
}

Result<UpdateInfo> check_update(http::Client& client, std::string_view pack_host,
                                std::string_view current_version, Offers& offers) {
  auto resp = TRY(client.get(std::string(pack_host) + "/launcher-version.json"));
  TRY_VOID(resp.error_for_status());
  Manifest m = TRY(read_manifest(resp.body));
  UpdateInfo info;
  info.current_version = std::string(current_version);
  info.latest_version = m.version;
  info.download_url = m.url;
  info.notes = m.notes;
  info.update_available = version_gt(m.version, current_version);
  // Reached only after the manifest was read, so a failed check keeps the earlier offer. The offer
  // is stored even when the version is not newer.
  offers.remember({m.url, m.sha256});
  return info;
}

}  // namespace updater

namespace json {

Result<updater::Manifest> Reader<updater::Manifest>::read(const Value& v) {
  if (!v.is_object() && !v.is_array()) return invalid_type(v, "struct Manifest");
  if (v.is_array() && v.arr.size() != 2 && v.arr.size() != 3)
    return custom("invalid length " + std::to_string(v.arr.size()) +
                  ", expected struct Manifest with 2 or 3 elements");
  // The array form has no place for a digest, so this stays empty there.
  std::optional<std::string> sha256;
  if (v.is_object()) {
    std::set<std::string_view> seen;
    // The set holds views into the keys of v, which outlives it.
    for (const auto& [key, val] : v.obj)
      if (!seen.insert(key).second) return custom("duplicate field `" + key + "`");
    if (const Value* d = v.find("sha256")) {
      // A digest that is not a text cannot be checked: the manifest does not read.
      if (!d->is_string()) return invalid_type(*d, "a string");
      sha256 = d->s;
    }
  }
  updater::Manifest m;
  Record r(v, "struct Manifest", 3);
  r.req("version", m.version).req("url", m.url).opt("notes", m.notes);
  TRY_VOID(r.done());
  m.sha256 = std::move(sha256);
  return m;
}

}  // namespace json
