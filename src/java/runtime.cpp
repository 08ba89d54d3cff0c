#include "java/runtime.hpp"

#include <sys/stat.h>

#include <map>
#include <system_error>

#include "core/fs.hpp"
#include "core/safe_path.hpp"
#include "core/sha1.hpp"

namespace java {
namespace fs = std::filesystem;
namespace {

Result<json::Value> get_json(http::Client& client, const std::string& url, std::string* body) {
  auto resp = TRY(client.get(url));
  TRY_VOID(resp.error_for_status());
  auto v = json::parse(resp.body);
  if (!v) return LauncherError::http("error decoding response body");
  if (body) *body = std::move(resp.body);
  return std::move(v).value();
}

const json::Value* member(const json::Value* v, std::string_view key) {
  return v && v->is_object() ? v->find(key) : nullptr;
}

const std::string* string_member(const json::Value* v, std::string_view key) {
  const json::Value* m = member(v, key);
  return m && m->is_string() ? &m->s : nullptr;
}

Status place_file(http::Client& client, const std::string& key, const json::Value& entry,
                  const fs::path& target) {
  const json::Value* downloads = member(&entry, "downloads");
  if (!downloads) return LauncherError::other("no downloads for " + key);
  const json::Value* raw = member(downloads, "raw");
  if (!raw) return LauncherError::other("no raw download for " + key);
  const std::string* url = string_member(raw, "url");
  if (!url) return LauncherError::other("no url for " + key);
  const std::string* sha1 = string_member(raw, "sha1");
  if (!sha1) return LauncherError::other("no sha1 for " + key);
  TRY_VOID(platform::download_with_sha1(client, *url, target, *sha1));
  const json::Value* exec = member(&entry, "executable");
  if (exec && exec->type == json::Type::Bool && exec->b) {
    std::error_code ec;
    if (fs::exists(target, ec)) ::chmod(target.c_str(), 0755);
  }
  return {};
}

// A link stays inside the runtime: its target is relative, climbs only at its start ("../..") and
// leads from the link's real directory to a place inside.
void place_link(const fs::path& root, const json::Value& entry, const fs::path& target) {
  const std::string* text = string_member(&entry, "target");
  auto link = text ? safe::LinkTarget::parse(*text) : std::nullopt;
  if (!link || !safe::resolve_under(root, target.parent_path(), *link)) return;
  std::error_code ec;
  fs::remove(target, ec);
  fs::create_symlink(link->str(), target, ec);
}

}  // namespace

versions::JavaVersionRef required_runtime(const versions::VersionMeta& version) {
  if (version.java_version) return *version.java_version;
  return {"java-runtime-delta", 21};
}

Result<JavaChoice> ensure_java(http::Client& client, const Paths& paths,
                               const versions::VersionMeta& version, const std::string& index_base,
                               const platform::ProgressFn& progress) {
  auto required = required_runtime(version);
  if (auto found = find_compatible(required.major_version)) return *found;
  return ensure_mojang_jre(client, paths, required.component, index_base, progress);
}

Result<JavaChoice> ensure_mojang_jre(http::Client& client, const Paths& paths,
                                     const std::string& component, const std::string& index_base,
                                     const platform::ProgressFn& progress) {
  std::string index_url = index_base;
  while (!index_url.empty() && index_url.back() == '/') index_url.pop_back();
  index_url += kRuntimeIndexPath;
  const std::string platform = "linux";
  auto no_runtime = [&] {
    return LauncherError::other("no Mojang JRE for component=" + component +
                                " platform=" + platform);
  };
  // The component names a directory: one plain component only.
  const auto name = safe::PlainName::parse(component);
  if (!name) return no_runtime();
  const fs::path dir = paths.java() / *name;
  const fs::path exe = dir / "bin" / "java";
  const fs::path marker = dir / kRuntimeCompleteMarker;
  {
    // Without its marker a runtime was cut short (a crash, a full disk): it is fetched again.
    std::error_code ec;
    if (fs::exists(marker, ec) && fs::exists(exe, ec)) {
      ProbeResult p = probe_cached(exe);
      if (p.ok) return JavaChoice{exe, p.major};
    }
  }

  progress("java-manifest", 0, 1);
  json::Value index = TRY(get_json(client, index_url, nullptr));
  const json::Value* releases = member(member(&index, platform), component);
  if (!releases || !releases->is_array() || releases->arr.empty()) return no_runtime();
  const json::Value* manifest_ref = member(&releases->arr.front(), "manifest");
  const std::string* manifest_url = string_member(manifest_ref, "url");
  if (!manifest_url) return no_runtime();
  // The index vouches for the manifest, and the manifest for every file.
  const std::string* manifest_sha1 = string_member(manifest_ref, "sha1");
  if (!manifest_sha1)
    return LauncherError::other("no sha1 for the Mojang JRE manifest of " + component);
  progress("java-manifest", 1, 1);

  std::string manifest_body;
  json::Value manifest = TRY(get_json(client, *manifest_url, &manifest_body));
  if (sha1_hex(manifest_body) != *manifest_sha1) return LauncherError::hash_mismatch(*manifest_url);
  const json::Value* files = member(&manifest, "files");
  if (!files || !files->is_object())
    return LauncherError::other("Mojang JRE manifest missing files");

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fsx::io_error(ec);
  const fs::path root = fs::canonical(dir, ec);
  if (ec) return fsx::io_error(ec);

  // Ascending byte order of the keys, so a directory comes before what it holds. A key given
  // twice keeps its later entry.
  std::map<std::string, const json::Value*> entries;
  for (const auto& [key, value] : files->obj) entries[key] = &value;
  const uint64_t total = entries.size();
  uint64_t handled = 0;
  for (const auto& [key, entry] : entries) {
    const std::string* type = string_member(entry, "type");
    // Only plain relative keys, placed in their directory as it really is (links included).
    const std::optional<fs::path> target = safe::resolve_under(root, key);
    if (type && target) {
      if (*type == "directory") {
        fs::create_directories(*target, ec);
        if (ec) return fsx::io_error(ec);
      } else if (*type == "file") {
        TRY_VOID(place_file(client, key, *entry, *target));
      } else if (*type == "link") {
        place_link(root, *entry, *target);
      }
    }
    ++handled;
    if (handled % 8 == 0 || handled == total) progress("java", handled, total);
  }

  TRY_VOID(fsx::write_atomic(marker, ""));

  // A runtime whose version text does not read (an early-access build, say) is taken as 21;
  // only a download that brought no executable at all is refused.
  ProbeResult p = probe(exe);
  if (p.ok) return JavaChoice{exe, p.major};
  if (!fs::exists(exe, ec)) return LauncherError::no_java();
  return JavaChoice{exe, 21};
}

}  // namespace java
