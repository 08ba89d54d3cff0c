#pragma once
// The data directory and the well-known paths inside it.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

class Paths {
 public:
  // From the XDG rules: $XDG_DATA_HOME when absolute, else <home>/.local/share, else "."; then
  // joined with "ZarviLauncher" and made absolute against the current directory.
  static Paths from_env();
  explicit Paths(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path version_dir(std::string_view id) const;
  std::filesystem::path instance_dir(std::string_view id) const;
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
// Creates a folder with its missing parents, on the blocking pool (LauncherError::Io).
Status create_dirs(const std::filesystem::path& dir);
// The per-user data directory by the XDG rules, or empty when the desktop names none.
std::filesystem::path xdg_data_home();
}  // namespace paths
