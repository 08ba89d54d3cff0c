#pragma once
// ZIP archives and Modrinth modpacks built in memory, for the loopback tests and the services
// program. The writer stores names byte for byte (backslashes, NUL bytes and "../" included), so
// hostile archives can be made as easily as good ones.
//
//   std::string zip = build_zip({{"overrides/options.txt", "fov:90"}, {"overrides/", "", Dir}});
//   std::string pack = build_mrpack(index_json, {{"overrides/config/a.cfg", "x"}});
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

std::string build_zip(const std::vector<ZipEntry>& entries);

// A minimal valid index: the given game version and dependencies, and these files.
nlohmann::json mrpack_index(const std::string& name, const nlohmann::json& dependencies,
                            const nlohmann::json& files = nlohmann::json::array());
// One entry of the index's files.
nlohmann::json mrpack_file(const std::string& path, const std::string& url,
                           const std::string& sha1);
// An archive with the index (as text, so duplicate keys can be written) first, then `extra`.
std::string build_mrpack_text(const std::string& index_text,
                              const std::vector<ZipEntry>& extra = {});
inline std::string build_mrpack(const nlohmann::json& index,
                                const std::vector<ZipEntry>& extra = {}) {
  return build_mrpack_text(index.dump(), extra);
}

// A pack that must be refused, and the exact error text the install must give.
struct HostilePack {
  std::string name;     // a short key, used in the services program's addresses
  std::string archive;  // the .mrpack bytes
  std::string error;
};
// Every hostile case. `file_url`/`file_sha1` name a real small file that the packs list before
// their bad entry, so a test can see that what came before stays and nothing escapes.
std::vector<HostilePack> hostile_mrpacks(const std::string& file_url, const std::string& file_sha1);

}  // namespace testing_support
