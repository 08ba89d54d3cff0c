#pragma once
// ZIP archives built in memory, for the loopback tests, the benchmarks and the services program.
// The writer stores names byte for byte (backslashes, NUL bytes and "../" included), so hostile
// archives can be made as easily as good ones; an entry is stored or deflated, and its headers may
// claim a size other than the real one.
//
//   std::string zip = build_zip({{"overrides/options.txt", "fov:90"}, {"overrides/", "", Dir}});
//   std::string jar = build_zip({{"a/A.class", bytes, ZipEntry::File, /*deflate=*/true}});
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ZipEntry {
  enum Kind { File, Dir, Symlink };
  ZipEntry(std::string name, std::string data = {}, Kind kind = File, bool deflate = false,
           std::optional<std::uint32_t> claimed_size = {})
      : name(std::move(name)),
        data(std::move(data)),
        kind(kind),
        deflate(deflate),
        claimed_size(claimed_size) {}
  std::string name;
  std::string data;  // a symbolic link's target for Symlink
  Kind kind = File;
  bool deflate = false;
  // The uncompressed size the headers claim (a lie for bombs); none: the real size.
  std::optional<std::uint32_t> claimed_size;
};

// The entries in order, each with a local header and an entry in the central directory.
std::string build_zip(const std::vector<ZipEntry>& entries);

// The archive with the stored data of entry `name` damaged (its headers stay readable), so that
// reading the entry fails: for a deflated entry, its deflate stream's first bytes.
std::string damage_entry(std::string zip, const std::string& name);

}  // namespace testing_support
