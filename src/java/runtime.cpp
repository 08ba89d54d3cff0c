#include "java/runtime.hpp"

#include <sys/stat.h>

#include <system_error>

#include "core/fs.hpp"
#include "core/safe_path.hpp"
#include "core/sha1.hpp"
#include "java/runtime_records.hpp"
#include "platform/download_engine.hpp"

namespace java {
namespace fs = std::filesystem;
namespace {

// A component's runtime directory, its executable and the marker of a complete download.
struct RuntimeDir {
  fs::path dir;
  fs::path exe;
  fs::path marker;

  explicit RuntimeDir(fs::path d)
      : dir(std::move(d)), exe(dir / "bin" / "java"), marker(dir / kRuntimeCompleteMarker) {}
};

LauncherError no_runtime(const std::string& component) {
  return LauncherError::other("no Mojang JRE for component=" + component +
                              " platform=" + kRuntimePlatform);
}

// A document as fetched and as JSON. A failure to send, a status from 400 to 599 or a body that
// is not JSON: LauncherError::Http.
struct Fetched {
  std::string body;
  json::Value value;
};

Result<Fetched> get_json(http::Client& client, const std::string& url) {
  auto resp = TRY(client.get(url));
  TRY_VOID(resp.error_for_status());
  auto v = json::parse(resp.body);
  if (!v) return LauncherError::http("error decoding response body");
  return Fetched{std::move(resp.body), std::move(v).value()};
}

// A runtime downloaded before, when it is complete and its bin/java answers the probe, whatever
// its major version: the version's required one is not compared. Without its marker a runtime was
// cut short (a crash, a full disk): it is fetched again.
std::optional<JavaChoice> complete_runtime(const RuntimeDir& rt) {
  std::error_code ec;
  if (!fs::exists(rt.marker, ec) || !fs::exists(rt.exe, ec)) return std::nullopt;
  ProbeResult p = probe_cached(rt.exe);
  if (!p.ok) return std::nullopt;
  return JavaChoice{rt.exe, p.major};
}

// The first release of the component, when the index lists one.
const RuntimeRelease* first_release(const json::Loose<RuntimeIndex>& index,
                                    const std::string& component) {
  if (!index || !index->platform) return nullptr;
  auto it = index->platform->find(component);
  if (it == index->platform->end() || !it->second || it->second->empty()) return nullptr;
  const json::Loose<RuntimeRelease>& first = it->second->front();
  return first ? &*first : nullptr;
}

// The manifest of the component's first release in the index below `index_base`, with the SHA-1
// the index vouches for it with.
Result<RuntimeDownload> find_manifest(http::Client& client, const std::string& index_base,
                                      const std::string& component) {
  std::string index_url = index_base;
  while (!index_url.empty() && index_url.back() == '/') index_url.pop_back();
  index_url += kRuntimeIndexPath;
  const auto index = json::read_loose<RuntimeIndex>(TRY(get_json(client, index_url)).value);
  const RuntimeRelease* release = first_release(index, component);
  if (!release || !release->manifest || !release->manifest->url) return no_runtime(component);
  if (!release->manifest->sha1)
    return LauncherError::other("no sha1 for the Mojang JRE manifest of " + component);
  return *release->manifest;
}

// The entries of the manifest, which must be the one the index vouches for: the manifest in turn
// vouches for every file.
Result<RuntimeFiles> fetch_manifest_files(http::Client& client, const RuntimeDownload& ref) {
  Fetched manifest = TRY(get_json(client, *ref.url));
  if (sha1_hex(manifest.body) != *ref.sha1) return LauncherError::hash_mismatch(*ref.url);
  auto read = json::read_loose<RuntimeManifest>(manifest.value);
  if (!read || !read->files) return LauncherError::other("Mojang JRE manifest missing files");
  return std::move(*read->files);
}

// The runtime directory, created, as the real path every entry must stay below.
Result<fs::path> make_runtime_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fsx::io_error(ec);
  fs::path root = fs::canonical(dir, ec);
  if (ec) return fsx::io_error(ec);
  return root;
}

Status place_file(http::Client& client, const std::string& key, const RuntimeFile& entry,
                  const fs::path& target) {
  if (!entry.downloads) return LauncherError::other("no downloads for " + key);
  const json::Given<RuntimeDownload>& raw = entry.downloads->raw;
  if (!raw) return LauncherError::other("no raw download for " + key);
  if (!raw->url) return LauncherError::other("no url for " + key);
  if (!raw->sha1) return LauncherError::other("no sha1 for " + key);
  TRY_VOID(platform::download_with_sha1(client, *raw->url, target, *raw->sha1));
  if (entry.executable.value_or(false)) {
    std::error_code ec;
    if (fs::exists(target, ec)) ::chmod(target.c_str(), 0755);
  }
  return {};
}

// A link stays inside the runtime: its target is relative, climbs only at its start ("../..") and
// leads from the link's real directory to a place inside.
void place_link(const fs::path& root, const RuntimeFile& entry, const fs::path& target) {
  const safe::LinkTarget* link = entry.target ? entry.target->get() : nullptr;
  if (!link || !safe::resolve_under(root, target.parent_path(), *link)) return;
  std::error_code ec;
  fs::remove(target, ec);
  fs::create_symlink(link->str(), target, ec);
}

// One entry of the manifest, placed in its directory as it really is (links included). An entry
// whose key is no plain relative path or leads outside the runtime, and one of another type or
// none, is not processed.
Status place_entry(http::Client& client, const fs::path& root, const std::string& key,
                   const RuntimeFile& entry) {
  const std::optional<fs::path> target = safe::resolve_under(root, key);
  if (!target || !entry.type) return {};
  if (*entry.type == "directory") {
    std::error_code ec;
    fs::create_directories(*target, ec);
    if (ec) return fsx::io_error(ec);
  } else if (*entry.type == "file") {
    return place_file(client, key, entry, *target);
  } else if (*entry.type == "link") {
    place_link(root, entry, *target);
  }
  return {};
}

// Every entry one after another; ("java", handled, total) after every 8th and the last.
Status place_entries(http::Client& client, const fs::path& root, const RuntimeFiles& files,
                     const events::ProgressFn& progress) {
  const uint64_t total = files.size();
  uint64_t handled = 0;
  for (const auto& [key, entry] : files) {
    if (entry) TRY_VOID(place_entry(client, root, key, *entry));
    ++handled;
    if (handled % 8 == 0 || handled == total) progress("java", handled, total);
  }
  return {};
}

// The downloaded runtime. One whose version text does not read (an early-access build, say) is
// taken as 21; only a download that brought no executable at all is refused.
Result<JavaChoice> downloaded_choice(const fs::path& exe) {
  ProbeResult p = probe(exe);
  if (p.ok) return JavaChoice{exe, p.major};
  std::error_code ec;
  if (!fs::exists(exe, ec)) return LauncherError::no_java();
  return JavaChoice{exe, 21};
}

}  // namespace

versions::JavaVersionRef required_runtime(const versions::VersionMeta& version) {
  if (version.java_version) return *version.java_version;
  return {"java-runtime-delta", 21};
}

Result<JavaChoice> ensure_java(http::Client& client, const Paths& paths,
                               const versions::VersionMeta& version, const std::string& index_base,
                               const events::ProgressFn& progress) {
  auto required = required_runtime(version);
  if (auto found = find_compatible(required.major_version)) return *found;
  return ensure_mojang_jre(client, paths, required.component, index_base, progress);
}

Result<JavaChoice> ensure_mojang_jre(http::Client& client, const Paths& paths,
                                     const std::string& component, const std::string& index_base,
                                     const events::ProgressFn& progress) {
  // The component names a directory: one plain component only.
  const auto name = safe::PlainName::parse(component);
  if (!name) return no_runtime(component);
  const RuntimeDir rt(paths.java() / *name);
  if (auto kept = complete_runtime(rt)) return *kept;
  progress("java-manifest", 0, 1);
  const RuntimeDownload manifest = TRY(find_manifest(client, index_base, component));
  progress("java-manifest", 1, 1);
  const RuntimeFiles files = TRY(fetch_manifest_files(client, manifest));
  const fs::path root = TRY(make_runtime_dir(rt.dir));
  TRY_VOID(place_entries(client, root, files, progress));
  TRY_VOID(fsx::write_atomic(rt.marker, ""));
  return downloaded_choice(rt.exe);
}

}  // namespace java
