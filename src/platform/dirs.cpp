/*
 * Creates directories with their missing parents on the blocking pool; the single-path form wraps
 * its argument in a one-element span.
 */
#include "platform/dirs.hpp"

#include "core/fs.hpp"
#include "platform/runtime.hpp"

namespace platform {

Status create_dirs(const std::filesystem::path& dir) {
  return create_dirs(std::span<const std::filesystem::path>(&dir, 1));
}

Status create_dirs(std::span<const std::filesystem::path> dirs) {
  return blocking([&]() -> Status {
    for (const auto& d : dirs) {
      std::error_code ec;
      std::filesystem::create_directories(d, ec);
      // Directories made before the failure stay.
      if (ec) return fsx::io_error(ec);
    }
    return {};
  });
}

}  // namespace platform
