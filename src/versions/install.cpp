// Installing one vanilla game version.
#include "versions/install.hpp"

#include <sys/stat.h>

#include <vector>

#include "core/fs.hpp"
#include "core/sha1.hpp"
#include "platform/dirs.hpp"
#include "platform/download_engine.hpp"
#include "platform/keyed_lock.hpp"
#include "platform/runtime.hpp"
#include "versions/manifest.hpp"
#include "versions/rules.hpp"

namespace fs = std::filesystem;

namespace versions::install {

namespace {

constexpr size_t kAssetWindow = 16;
constexpr uint64_t kLibraryReportEvery = 4;
constexpr uint64_t kAssetReportEvery = 50;

// One installation at a time per version id, process-wide; waiters are served in order.
platform::KeyedLock& version_locks() {
  // Built on the first call, which the language makes thread-safe, and shared by every later
  // installation.
  static platform::KeyedLock locks;
  return locks;
}

// Existence as a metadata query that follows links.
bool path_exists(const fs::path& p) {
  // Every failure of stat reads as absent, so a link whose target is gone counts as a missing
  // file.
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// An asset hash names its store path, objects/<first two characters>/<hash>: none unless it has
// at least two characters, the first two ASCII, and both it and its prefix are plain names.
std::optional<fs::path> object_path(const Paths& paths, std::string_view hash) {
  if (hash.size() < 2) return std::nullopt;
  // The prefix is cut by bytes, so a non-ASCII character at the front could be split in the
  // middle.
  if (static_cast<unsigned char>(hash[0]) >= 0x80 || static_cast<unsigned char>(hash[1]) >= 0x80)
    return std::nullopt;
  auto name = safe::PlainName::parse(hash);
  auto prefix = safe::PlainName::parse(hash.substr(0, 2));
  if (!name || !prefix) return std::nullopt;
  return paths.assets_objects() / *prefix / *name;
}

Result<std::string> read_whole(const fs::path& p) {
  return platform::blocking([&] { return fsx::read_file(p); });
}

Result<VersionMeta> read_meta(const fs::path& p) {
  auto bytes = TRY(read_whole(p));
  return read_version_meta(bytes);
}

// A library, asset object or client jar: kept when it has the expected size, else fetched and
// verified by its SHA-1.
platform::DownloadJob job_for(std::string url, fs::path target, std::string sha1, uint64_t size) {
  platform::DownloadJob job;
  job.url = std::move(url);
  job.target = std::move(target);
  job.size = size;
  job.sha1 = std::move(sha1);
  job.reuse = platform::Reuse::SizeOrSha1;
  return job;
}

// With 10 jobs and a step of 4, reports fall due at 4, 8 and 10. Both callers count a job before
// asking, so done is at least 1 here.
bool report_due(uint64_t done, uint64_t total, uint64_t every) {
  return done % every == 0 || done == total;
}

Status install_libraries(const Paths& paths, http::Client& client, const VersionMeta& meta,
                         const events::ProgressFn& progress) {
  uint64_t total = 0;
  // Jobs are gathered before the first one starts. An invalid path in any library therefore ends
  // the stage with no library transfer begun, and the total is final before it is reported.
  std::vector<platform::DownloadJob> jobs;
  for (const Library& lib : meta.libraries) {
    if (!library_allowed(lib)) continue;
    ++total;
    if (!lib.downloads || !lib.downloads->artifact) continue;
    const Artifact& a = *lib.downloads->artifact;
    const auto path = TRY(a.path.require(
        [](std::string p) { return LauncherError::other("invalid library path: " + p); }));
    jobs.push_back(job_for(a.url, paths.libraries() / path, a.sha1, a.size));
  }
  // Every library at once.
  platform::DownloadSet set(client);
  for (auto& job : jobs) set.add(std::move(job));
  uint64_t done = 0;
  while (auto result = set.next()) {
    TRY_VOID(result->status);
    ++done;
    if (report_due(done, total, kLibraryReportEvery)) progress("libraries", done, total);
  }
  return {};
}

Status install_assets(const Paths& paths, http::Client& client, const Endpoints& endpoints,
                      const AssetIndex& index, const events::ProgressFn& progress) {
  const uint64_t total = index.objects.size();
  auto entry = index.objects.begin();
  platform::DownloadSet set(client, kAssetWindow);
  // Takes the next entry: converts it and starts its job.
  auto take = [&]() -> Status {
    auto object = TRY(AssetObject::from_value(entry->second));
    ++entry;
    auto target = object_path(paths, object.hash);
    if (!target) return LauncherError::other("invalid asset hash: " + object.hash);
    // object_path has already refused hashes shorter than two characters. The address mirrors the
    // local store: a hash "ab12" is asked for as ab/ab12 and stored under objects/ab/ab12.
    const std::string prefix = object.hash.substr(0, 2);
    set.add(job_for(endpoints.mojang_assets + "/" + prefix + "/" + object.hash, std::move(*target),
                    object.hash, object.size));
    return {};
  };
  // Fills the window. After that, each finished job makes room for one more, so the set never
  // holds more than kAssetWindow jobs, and an entry is converted only when its turn comes. A
  // malformed entry late in the index is thus found after earlier objects have been stored.
  for (size_t n = 0; n < kAssetWindow && entry != index.objects.end(); ++n) TRY_VOID(take());
  uint64_t done = 0;
  while (auto result = set.next()) {
    TRY_VOID(result->status);
    // Counts index entries, not distinct files: two names that share a hash each get a job, so
    // done still reaches total.
    ++done;
    if (report_due(done, total, kAssetReportEvery)) progress("assets", done, total);
    if (entry != index.objects.end()) TRY_VOID(take());
  }
  return {};
}

}  // namespace

Result<VersionMeta> install_version(const Paths& paths, http::Client& client,
                                    const Endpoints& endpoints,
                                    const safe::Parsed<safe::PlainName>& version,
                                    const events::ProgressFn& progress) {
  // A bad id ends the call before the lock is taken or a directory is made.
  const auto id = TRY(version.require(LauncherError::version_not_found));
  const std::string& version_id = id.str();
  // The caller may pass an empty function; this wrapper checks for it once, so the stages can
  // report unconditionally.
  const events::ProgressFn report = [&](std::string_view stage, uint64_t current, uint64_t total) {
    if (progress) progress(stage, current, total);
  };
  // Held until the function returns, and taken before the marker is looked at: a call that waited
  // here sees the marker the previous one wrote and takes the short path. Checking first would let
  // two calls install the same version.
  auto version_lock = version_locks().lock(version_id);

  TRY_VOID(paths.ensure_dirs());
  const fs::path dir = paths.version_dir(id);
  TRY_VOID(platform::create_dirs(dir));
  // The suffix is appended as text because ids contain dots: replacing the extension of "1.20.1"
  // would give "1.20.json".
  const fs::path json_path = dir / (version_id + ".json");
  const fs::path marker = dir / std::string(kInstalledMarker);

  // The marker alone is not enough, since the parsed JSON is what the caller gets back. If either
  // file is gone, all the stages below run again.
  if (path_exists(marker) && path_exists(json_path)) {
    auto meta = TRY(read_meta(json_path));
    report("ready", 1, 1);
    return meta;
  }

  // Asked even when the JSON is already on disk, so finishing a partial installation needs the
  // manifest too. The entry's address and hash are used only when the JSON has to be fetched.
  auto entry = TRY(resolve_entry(client, endpoints, version_id));
  report("manifest", 1, 1);

  std::optional<VersionMeta> fetched;
  if (!path_exists(json_path)) {
    // Checked and read before it is stored: a bad answer leaves nothing that would block the
    // next try.
    auto response = TRY(client.get(entry.url));
    TRY_VOID(response.error_for_status());
    if (!entry.sha1.empty() && sha1_hex(response.body) != entry.sha1)
      return LauncherError::hash_mismatch(json_path.string());
    fetched = TRY(read_version_meta(response.body));
    TRY_VOID(platform::blocking([&] { return fsx::write_atomic(json_path, response.body); }));
  }
  // A JSON fetched in this call is already parsed and is moved from; one left by an earlier run is
  // parsed from disk.
  auto meta = fetched ? std::move(*fetched) : TRY(read_meta(json_path));

  const Download& jar = meta.downloads.client;
  TRY_VOID(platform::download_if_missing_or_bad_size(client, jar.url, dir / (version_id + ".jar"),
                                                     jar.size, jar.sha1));
  report("client", 1, 1);

  TRY_VOID(install_libraries(paths, client, meta, report));

  const AssetIndexRef& ref = meta.asset_index;
  const auto index_id = TRY(ref.id.require(
      [](std::string id) { return LauncherError::other("invalid asset index id: " + id); }));
  const fs::path index_path = paths.assets_indexes() / (index_id.str() + ".json");
  {
    // Read whole afterwards: with its size known, a body that runs past it stops at once.
    platform::DownloadJob job;
    job.url = ref.url;
    job.target = index_path;
    job.sha1 = ref.sha1;
    // A size of zero counts as not given. Passing it on would make zero the expected length.
    if (ref.size > 0) job.size = ref.size;
    job.reuse = platform::Reuse::Sha1;
    TRY_VOID(platform::download(client, std::move(job)));
  }
  // The download returns only a status, and the index may have been on disk beforehand, so its
  // text is taken from the file in both cases.
  auto index_bytes = TRY(read_whole(index_path));
  auto index = TRY(read_asset_index(index_bytes));
  TRY_VOID(install_assets(paths, client, endpoints, index, report));

  // Written last, after every stage has succeeded. An interrupted or failed run leaves no new
  // marker, so the next call goes through the stages again and reuses the files that are already
  // good.
  TRY_VOID(platform::blocking([&] { return fsx::write_atomic(marker, "1"); }));
  return meta;
}

}  // namespace versions::install
