/*
 * Works out where the launcher keeps its data and derives the folders below that root.
 * Paths::from_env turns the user's data home into one root path, and the other Paths methods
 * append fixed names to it. The path getters touch no disk; ensure_dirs and ensure_parent create
 * directories.
 */
#include "paths/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/fs.hpp"
#include "platform/dirs.hpp"

namespace fs = std::filesystem;

namespace paths {

fs::path xdg_data_home() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored, as the XDG base directory rules require, and HOME is tried next.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, hence the 16384 bytes.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw;
    struct passwd* out = nullptr;
    // A user without an entry yields 0 with `out` null, so both are tested. pw_dir points into
    // `buf`, so it is copied into `h` before the buffer goes.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &out) == 0 && out && out->pw_dir &&
        *out->pw_dir)
      h = out->pw_dir;
  }
  if (h.empty()) return {};
  return fs::path(h) / ".local/share";
}

Status ensure_parent(const fs::path& file) {
  fs::path parent = file.parent_path();
  // A bare "a.json" has an empty parent and "/" is its own parent: nothing to create.
  if (parent.empty() || parent == file) return {};
  return platform::create_dirs(parent);
}

}  // namespace paths

Paths Paths::from_env() {
  fs::path base = paths::xdg_data_home();
  if (base.empty()) base = ".";
  // The game runs in its instance's folder, so a relative root would give it class path entries
  // that point nowhere; the root is fixed against the directory the launcher was started in.
  std::error_code ec;
  fs::path root = fs::absolute(base / "ZarviLauncher", ec);
  // Normalising drops the "." of the fallback base: /home/u/./ZarviLauncher becomes
  // /home/u/ZarviLauncher. If absolute() fails, the root may stay relative.
  return Paths(ec ? base / "ZarviLauncher" : root.lexically_normal());
}

fs::path Paths::version_dir(const safe::PlainName& id) const {
  return root_ / "versions" / id;
}
fs::path Paths::instance_dir(const safe::PlainName& id) const {
  return root_ / "instances" / id;
}
// Shares "versions" with version_dir: "1.20.1" and "fabric" give versions/1.20.1-fabric.
fs::path Paths::loader_dir(const safe::PlainName& mc, std::string_view loader) const {
  return root_ / "versions" / (mc.str() + "-" + std::string(loader));
}
fs::path Paths::assets_indexes() const {
  return root_ / "assets" / "indexes";
}
fs::path Paths::assets_objects() const {
  return root_ / "assets" / "objects";
}

Status Paths::ensure_dirs() const {
  const fs::path dirs[] = {root_,
                           root_ / "instances",
                           root_ / "versions",
                           root_ / "libraries",
                           root_ / "assets",
                           assets_indexes(),
                           assets_objects(),
                           root_ / "natives",
                           root_ / "java"};
  return platform::create_dirs(dirs);
}
