#pragma once
// The data directory and the well-known paths inside it.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/safe_path.hpp"

class Paths {
 public:
  // From the XDG rules: $XDG_DATA_HOME when absolute, else <home>/.local/share, else "."; then
  // joined with "ZarviLauncher" and made absolute against the current directory.
  static Paths from_env();
  explicit Paths(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  // The folders of one game version and one instance: the id is one plain path component.
  std::filesystem::path version_dir(const safe::PlainName& id) const;
  std::filesystem::path instance_dir(const safe::PlainName& id) const;
  // A mod loader's folder for a game version, versions/<mc>-<loader>; `loader` is one of the
  // launcher's own loader words, so the folder's name stays one plain component.
  std::filesystem::path loader_dir(const safe::PlainName& mc, std::string_view loader) const;
  std::filesystem::path assets_indexes() const;
  std::filesystem::path assets_objects() const;
  std::filesystem::path libraries() const { return root_ / "libraries"; }
  std::filesystem::path natives() const { return root_ / "natives"; }
  std::filesystem::path java() const { return root_ / "java"; }

  // Creates the nine skeleton directories in order; the first failure stops with LauncherError::Io.
  Status ensure_dirs() const;

 private:
  std::filesystem::path root_;
};

namespace paths {
// Creates the missing parent directories of a file about to be written.
Status ensure_parent(const std::filesystem::path& file);
// The per-user data directory by the XDG rules, or empty when the desktop names none.
std::filesystem::path xdg_data_home();
}  // namespace paths
