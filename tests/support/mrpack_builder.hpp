#pragma once
// Modrinth modpacks built in memory (with the ZIP writer of support/zip_builder.hpp), for the
// loopback tests and the services program.
//
//   std::string pack = build_mrpack(index_json, {{"overrides/config/a.cfg", "x"}});
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/zip_builder.hpp"

namespace testing_support {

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
