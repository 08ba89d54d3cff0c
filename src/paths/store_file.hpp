#pragma once
// Loading and saving a whole JSON store file under the house rules.
#include <filesystem>
#include <string>

#include "core/fs.hpp"
#include "core/json.hpp"
#include "paths/paths.hpp"
#include "platform/runtime.hpp"

namespace store_file {

// Reads `path` as T. Missing: `fallback`. Unreadable: LauncherError::Io. Unparsable: `fallback`,
// after the file has been copied aside. An `owner_only` store is narrowed to its owner first.
template <class T>
Result<T> load(const std::filesystem::path& path, T fallback, bool owner_only = false) {
  auto text = TRY(platform::blocking([&] { return fsx::read_store_file(path, owner_only); }));
  if (!text) return fallback;
  auto parsed = json::from_str<T>(*text);
  if (!parsed) {
    (void)platform::blocking([&]() -> Status {
      fsx::keep_corrupt_copy(path);
      return {};
    });
    return fallback;
  }
  return std::move(parsed).value();
}

// Writes the pretty JSON text atomically after creating the parent directories.
inline Status save(const std::filesystem::path& path, const json::Out& value, mode_t mode = 0666) {
  TRY_VOID(paths::ensure_parent(path));
  std::string text = json::dump_pretty(value);
  return platform::blocking([&] { return fsx::write_atomic(path, text, mode); });
}

}  // namespace store_file
