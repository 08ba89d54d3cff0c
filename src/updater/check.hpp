#pragma once
// The release check: the maker's manifest `launcher-version.json`, compared with our version.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/result.hpp"
#include "platform/http/client.hpp"

namespace updater {

// The release manifest: an object {version, url, notes?} or the array [version, url, notes?].
// A key given twice anywhere in the object is an error; other keys are ignored, except that an
// object's text `sha256` is kept as the digest the download must match.
struct Manifest {
  std::string version;
  std::string url;
  std::optional<std::string> notes;
  std::optional<std::string> sha256;
};

struct UpdateInfo {
  std::string current_version;
  std::string latest_version;
  std::string download_url;
  std::optional<std::string> notes;
  bool update_available = false;
  json::Out to_json() const { return json::write(*this); }

  static auto json_fields() {
    return json::fields("struct UpdateInfo",
                        json::req("current_version", &UpdateInfo::current_version),
                        json::req("latest_version", &UpdateInfo::latest_version),
                        json::req("download_url", &UpdateInfo::download_url),
                        json::opt("notes", &UpdateInfo::notes),
                        json::req("update_available", &UpdateInfo::update_available));
  }
};

// What this process offered last: only that address may be downloaded, and with its digest.
class Offers {
 public:
  struct Offer {
    std::string url;
    std::optional<std::string> sha256;
  };
  void remember(Offer o);
  std::optional<Offer> last() const;

 private:
  mutable std::mutex mu_;
  std::optional<Offer> last_;
};
// The one record of the running launcher.
Offers& process_offers();

// Reads a manifest text; every failure is LauncherError::Http "error decoding response body".
Result<Manifest> read_manifest(std::string_view body);

// One GET of `<pack_host>/launcher-version.json`; a status of 400 to 599, a failed transfer or a
// body that does not read is LauncherError::Http. A successful answer is remembered in `offers`.
Result<UpdateInfo> check_update(http::Client& client, std::string_view pack_host,
                                std::string_view current_version, Offers& offers);

}  // namespace updater

namespace json {
// Read by hand: the digest is refused when it is not a text (null included), and a key given
// twice is refused even where it is not one of the fields.
template <>
struct Reader<updater::Manifest> {
  static Result<updater::Manifest> read(const Value& v);
};
}  // namespace json
