/*
 * Lists an instance's resource packs and switches them on or off, with the file name as the only
 * record of the state. The functions share the folder path from packs_dir, and the two that read
 * the directory walk it with for_each_entry. A missing folder counts as having no packs and is not
 * created. Renames go through fsx::rename_no_replace, so a pack is not overwritten by another with
 * the same name.
 */
#include "tuning/resourcepacks.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "mods/meta.hpp"
#include "platform/runtime.hpp"

namespace fs = std::filesystem;

namespace tuning {
namespace {

using DirPtr = std::unique_ptr<DIR, int (*)(DIR*)>;

// Walks the folder's entries (without "." and ".."), handing each name (NUL-terminated) to
// `each`; a failed read is LauncherError::Io.
template <class F>
Status for_each_entry(DIR* d, F&& each) {
  while (true) {
    // Cleared before each readdir call, because a null answer means the end of the folder only
    // when errno is still 0.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) return fsx::io_error(errno);
      return {};
    }
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    // An error from the callback ends the walk and becomes its result; a callback skips an entry
    // by returning success.
    TRY_VOID(each(name));
  }
}

// Links are followed, and any failure of stat counts as absent. A plain file at this path passes
// here and then fails in opendir.
bool folder_exists(const fs::path& dir) {
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0;
}

fs::path packs_dir(const Paths& paths, const safe::PlainName& id) {
  return paths.instance_dir(id) / "resourcepacks";
}

}  // namespace

Result<safe::FileName> safe_name(const safe::Parsed<safe::FileName>& name) {
  return mods::safe_name(name);
}

Result<std::vector<ResourcePackInfo>> list_resourcepacks(const Paths& paths,
                                                         const safe::PlainName& id) {
  fs::path dir = packs_dir(paths, id);
  return platform::blocking([&]() -> Result<std::vector<ResourcePackInfo>> {
    std::vector<ResourcePackInfo> out;
    if (!folder_exists(dir)) return out;
    DirPtr d(::opendir(dir.c_str()), ::closedir);
    if (!d) return fsx::io_error(errno);
    // The descriptor belongs to d and is closed with it, so it must not be closed separately.
    // Status calls relative to it need no full path.
    int dfd = ::dirfd(d.get());
    TRY_VOID(for_each_entry(d.get(), [&](const char* entry) -> Status {
      std::string_view name = entry;
      if (!text::is_valid_utf8(name)) return {};
      struct stat st;
      // Links are not followed, so a symbolic link to a pack is not a regular file and is left out
      // of the list.
      if (::fstatat(dfd, entry, &st, AT_SYMLINK_NOFOLLOW) != 0) return fsx::io_error(errno);
      if (!S_ISREG(st.st_mode)) return {};
      std::string_view base = name;
      bool enabled = true;
      // All suffixes are stripped, not just one: "a.zip.disabled.disabled" is listed as "a.zip"
      // with enabled false. The ".zip" test below is case-sensitive and sees the stripped name.
      if (base.ends_with(".disabled")) {
        enabled = false;
        while (base.ends_with(".disabled")) base.remove_suffix(9);
      }
      if (!base.ends_with(".zip")) return {};
      out.push_back({std::string(base), enabled, static_cast<uint64_t>(st.st_size)});
      return {};
    }));
    std::vector<std::pair<std::string, ResourcePackInfo>> keyed;
    keyed.reserve(out.size());
    // The sort key is worked out once per pack instead of in every comparison. The move here is
    // only a cast, so to_lower still reads an intact filename.
    for (auto& p : out) keyed.emplace_back(text::to_lower(p.filename), std::move(p));
    // Packs with equal keys, such as "A.zip" and "a.zip", keep the order in which the folder
    // listed them.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.clear();
    for (auto& k : keyed) out.push_back(std::move(k.second));
    return out;
  });
}

Status set_resourcepack_enabled(const Paths& paths, const safe::PlainName& id,
                                const safe::Parsed<safe::FileName>& filename, bool enabled) {
  // The name is checked before any path is built from it, so a rejected name returns without
  // touching the disk.
  const auto name = TRY(safe_name(filename));
  fs::path dir = packs_dir(paths, id);
  fs::path plain = dir / name;
  fs::path disabled = dir / (name.str() + ".disabled");
  const fs::path& from = enabled ? disabled : plain;
  const fs::path& to = enabled ? plain : disabled;
  return platform::blocking([&]() -> Status {
    struct stat st;
    // An absent source counts as success, which makes switching a pack to the state it already has
    // a harmless repeat.
    if (::stat(from.c_str(), &st) != 0) return {};
    return fsx::rename_no_replace(from, to);
  });
}

Result<uint32_t> disable_all_resourcepacks(const Paths& paths, const safe::PlainName& id) {
  fs::path dir = packs_dir(paths, id);
  return platform::blocking([&]() -> Result<uint32_t> {
    if (!folder_exists(dir)) return 0u;
    // Names are collected first and the directory is closed before the first rename, because a
    // walk may or may not show entries that change while it runs.
    std::vector<std::string> names;
    {
      DirPtr d(::opendir(dir.c_str()), ::closedir);
      if (!d) return fsx::io_error(errno);
      TRY_VOID(for_each_entry(d.get(), [&](const char* entry) -> Status {
        std::string_view name = entry;
        if (text::is_valid_utf8(name) && name.ends_with(".zip")) names.emplace_back(name);
        return {};
      }));
    }
    uint32_t count = 0;
    // A failed rename does not stop the others: with three packs and one target already taken, the
    // answer is 2.
    for (const auto& n : names)
      if (fsx::rename_no_replace(dir / n, dir / (n + ".disabled"))) ++count;
    return count;
  });
}

}  // namespace tuning
