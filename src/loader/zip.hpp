#pragma once
// ZIP archives held in memory (installer and processor jars), read entry by entry with
// libarchive. Entries are found by their exact stored name; their bytes are written only as
// regular files, each through a part file of its writer's own, renamed into place.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace loader::zip {

// The most an installer or processor jar may hold on disk.
inline constexpr std::uint64_t kMaxArchive = 512ull << 20;
// The most a document inside one may hold.
inline constexpr std::uint64_t kMaxDocument = 64ull << 20;
// The most one entry may unpack to on disk (a payload file, a data file).
inline constexpr std::uint64_t kMaxEntry = 512ull << 20;

class Archive {
 public:
  explicit Archive(std::string bytes)
      : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
  // The whole file (at most kMaxArchive bytes); LauncherError::Io when it cannot be read.
  static Result<Archive> open_file(const std::filesystem::path& file);

  // One file entry, read whole, or none when the archive has no file of that name. Larger than
  // `max`: LauncherError::Zip "entry too large: <name>". An archive or entry header that cannot be
  // read: LauncherError::Zip; entry data that cannot be read: LauncherError::Io.
  Result<std::optional<std::string>> read(std::string_view name,
                                          std::uint64_t max = kMaxDocument) const;

  // Writes one entry to `target`; false when the archive has no file of that name. An entry
  // that unpacks to more than `max` bytes stops there: "entry too large: <name>", and its part
  // file is removed. Failures as in read().
  Result<bool> extract(std::string_view name, const std::filesystem::path& target,
                       std::uint64_t max = kMaxEntry) const;

  // Every file entry in archive order (directories left out). `visit` sees its name and may
  // call `write_to(target)` to store its bytes, at most `max` of them as in extract().
  using WriteTo = std::function<Status(const std::filesystem::path& target)>;
  Status for_each(
      const std::function<Status(const std::string& name, const WriteTo& write_to)>& visit,
      std::uint64_t max = kMaxEntry) const;

  const std::string& bytes() const { return *bytes_; }

 private:
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace loader::zip
