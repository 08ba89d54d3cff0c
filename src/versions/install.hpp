#pragma once
// Installing one vanilla game version, and the verified downloads it is made of.
//
// Its files come through the verified downloads of platform/download_engine.hpp
// (platform::download_with_sha1, platform::download_if_missing_or_bad_size): a transfer goes to
// a sibling part file (the target's last extension replaced by "part"), is hashed while it is
// written, and moves over the target only when the lower-case hexadecimal SHA-1 matches. A failed
// or cut-off transfer leaves no part file. One transfer per target path runs in the process at a
// time; a second request for the same target waits for it and shares its result.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "config/endpoints.hpp"
#include "core/result.hpp"
#include "paths/paths.hpp"
#include "platform/events.hpp"
#include "platform/http/client.hpp"
#include "versions/model.hpp"

namespace versions::install {

// The installation marker in a version directory; its existence is all that counts.
inline constexpr std::string_view kInstalledMarker = ".installed-v1";

// Installs the vanilla version `version_id` under `paths` and returns its parsed version JSON.
//
// When versions/<id>/.installed-v1 and versions/<id>/<id>.json both exist, only the JSON is read
// and parsed (no network access) and the one report is ("ready", 1, 1). Otherwise: the manifest
// (from endpoints.mojang_meta) must list the id ("manifest", 1, 1); the version JSON is fetched
// unless present and written atomically; the client jar ("client", 1, 1); every allowed library
// at once ("libraries", done, allowed) after every 4th finished job and the last; the asset index
// (verified by SHA-1); the asset objects from endpoints.mojang_assets, at most 16 at a time
// ("assets", done, objects) after every 50th and the last; then the marker. Files already present
// with the expected size are kept without being read. The first failure ends the call and
// abandons the downloads still running; nothing is retried and nothing is reported for it.
//
// Installations of one version id are serialised within the process: a second call waits for the
// first and then usually finds the version ready. Ids, artifact paths, the asset-index id and
// asset hashes are checked before they become paths: a bad version id is
// VersionNotFound, the others an Other error naming the value.
Result<VersionMeta> install_version(const Paths& paths, http::Client& client,
                                    const Endpoints& endpoints,
                                    const safe::Parsed<safe::PlainName>& version_id,
                                    const events::ProgressFn& progress);

}  // namespace versions::install
