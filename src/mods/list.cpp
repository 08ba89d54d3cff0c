// Listing, switching and removing an instance's mods.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "mods/mods.hpp"

namespace fs = std::filesystem;

namespace mods {
namespace {

// A mod's on or off state lives in its file name: the suffix ".disabled" marks it off, and the
// name without it is the key into the instance's metadata. Listing reads the folder and joins each
// file with its metadata, switching renames between the two forms, and removing deletes both forms
// before the metadata entry. Nothing is cached between calls, so each one works from the folder as
// it stands.
constexpr std::string_view kDisabled = ".disabled";
constexpr std::string_view kJar = ".jar";

bool ends_with(std::string_view s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a string shorter than the
  // suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

Result<std::vector<InstalledMod>> list(const Paths& paths,
                                       const safe::Parsed<safe::PlainName>& instance_id) {
  const auto id = TRY(check_instance_id(instance_id));
  fs::path dir = mods_dir(paths, id);
  struct stat st;
  // An instance without a mods folder has an empty list, not an error.
  if (::stat(dir.c_str(), &st) != 0) return std::vector<InstalledMod>{};
  InstanceMeta meta = read_meta(paths, id);

  DIR* d = ::opendir(dir.c_str());
  if (!d) return fsx::io_error(errno);
  std::vector<InstalledMod> out;
  while (true) {
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
      // Saved before closedir, which may change errno.
      int err = errno;
      ::closedir(d);
      if (err != 0) return fsx::io_error(err);
      break;
    }
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || !text::is_valid_utf8(name)) continue;
    std::string filename;
    bool enabled = true;
    if (ends_with(name, kDisabled)) {
      // "a.jar.disabled" is listed as "a.jar" with enabled false, so it finds the same metadata as
      // when it is on.
      filename = std::string(name.substr(0, name.size() - kDisabled.size()));
      enabled = false;
    } else if (ends_with(name, kJar)) {
      filename = std::string(name);
    } else {
      continue;
    }
    // For a symbolic link this gives the link's own size, and a dangling link does not fail the
    // listing.
    if (::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      int err = errno;
      ::closedir(d);
      return fsx::io_error(err);
    }
    InstalledMod& m = out.emplace_back();
    m.filename = std::move(filename);
    m.enabled = enabled;
    m.size = static_cast<uint64_t>(st.st_size);
    if (auto it = meta.mods.find(m.filename); it != meta.mods.end()) m.meta.emplace(it->second);
  }

  // Sorting pairs of lowercased key and index computes each key once and leaves `out` in place
  // until the order is known. A file "x.jar" titled "Sodium" sorts under "sodium".
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const auto& m = out[i];
    bool titled = m.meta && m.meta->project_title;
    keys.emplace_back(text::to_lower(titled ? *m.meta->project_title : m.filename), i);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<InstalledMod> sorted;
  sorted.reserve(out.size());
  // Each index occurs once in `keys`, so no entry is moved from twice.
  for (const auto& k : keys) sorted.push_back(std::move(out[k.second]));
  return sorted;
}

Result<std::vector<std::string>> file_names(const Paths& paths,
                                            const safe::Parsed<safe::PlainName>& instance_id) {
  auto mods = TRY(list(paths, instance_id));
  std::vector<std::string> names;
  names.reserve(mods.size());
  for (auto& m : mods) names.push_back(std::move(m.filename));
  return names;
}

Status set_enabled(const Paths& paths, const safe::Parsed<safe::PlainName>& instance_id,
                   const safe::Parsed<safe::FileName>& filename, bool enabled) {
  const auto id = TRY(check_instance_id(instance_id));
  const auto name = TRY(safe_name(filename));
  fs::path dir = mods_dir(paths, id);
  fs::path on = dir / name;
  fs::path off = dir / (name.str() + std::string(kDisabled));
  const fs::path& from = enabled ? off : on;
  const fs::path& to = enabled ? on : off;
  struct stat st;
  // A missing source counts as success, which covers a mod already in the requested state.
  if (::stat(from.c_str(), &st) != 0) return {};
  if (::rename(from.c_str(), to.c_str()) != 0) return fsx::io_error(errno);
  return {};
}

Status remove(const Paths& paths, const safe::Parsed<safe::PlainName>& instance_id,
              const safe::Parsed<safe::FileName>& filename) {
  const auto id = TRY(check_instance_id(instance_id));
  const auto name = TRY(safe_name(filename));
  fs::path dir = mods_dir(paths, id);
  // Both forms are tried, so the caller need not know whether the mod is on.
  for (const fs::path& p : {dir / name, dir / (name.str() + std::string(kDisabled))}) {
    struct stat st;
    // lstat looks at the link itself, so a dangling link is still removed.
    if (::lstat(p.c_str(), &st) != 0) continue;
    std::error_code ec;
    fs::remove(p, ec);
    if (ec) return fsx::io_error(ec);
  }
  // Reached only when no deletion failed, so a file that could not be removed keeps its metadata.
  // It also runs when neither file existed, clearing a leftover entry.
  return update_meta(paths, id, [&](InstanceMeta& meta) -> Status {
    meta.mods.erase(name.str());
    return {};
  });
}

}  // namespace mods
