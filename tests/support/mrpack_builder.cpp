/*
 * Builds modpack archives in memory, from a valid index up to a table of packs that an install has
 * to refuse. The index is made as JSON, turned into text and zipped with the extra entries by
 * build_mrpack_text. hostile_mrpacks starts from the same valid pieces and spoils one thing in
 * each, so the expected error can have only that cause.
 */
#include "support/mrpack_builder.hpp"

namespace testing_support {

nlohmann::json mrpack_index(const std::string& name, const nlohmann::json& dependencies,
                            const nlohmann::json& files) {
  return {{"formatVersion", 1},          {"game", "minecraft"},
          {"versionId", "1.0.0"},        {"name", name},
          {"summary", "a test pack"},    {"files", files},
          {"dependencies", dependencies}};
}

// Only the SHA-1 is the caller's. The sha512 is 128 zeros, the right length but no real digest,
// and fileSize is 1 whatever the file holds, so neither can be used to check the download.
nlohmann::json mrpack_file(const std::string& path, const std::string& url,
                           const std::string& sha1) {
  return {{"path", path},
          {"hashes", {{"sha1", sha1}, {"sha512", std::string(128, '0')}}},
          {"env", {{"client", "required"}, {"server", "required"}}},
          {"downloads", {url}},
          {"fileSize", 1}};
}

std::string build_mrpack_text(const std::string& index_text, const std::vector<ZipEntry>& extra) {
  std::vector<ZipEntry> entries{{"modrinth.index.json", index_text}};
  entries.insert(entries.end(), extra.begin(), extra.end());
  return build_zip(entries);
}

std::vector<HostilePack> hostile_mrpacks(const std::string& file_url,
                                         const std::string& file_sha1) {
  const nlohmann::json deps = {{"minecraft", "1.20.1"}, {"fabric-loader", "0.15.0"}};
  // The good file comes first, and both entries share URL and digest, so the path is the only
  // thing wrong with the second.
  auto with_file = [&](const std::string& bad_path) {
    return build_mrpack(mrpack_index("Hostile", deps,
                                     {mrpack_file("mods/good.jar", file_url, file_sha1),
                                      mrpack_file(bad_path, file_url, file_sha1)}));
  };
  // The same idea for archive entries: a harmless override precedes the bad one.
  auto with_override = [&](ZipEntry e) {
    return build_mrpack(mrpack_index("Hostile", deps), {{"overrides/ok.txt", "ok"}, std::move(e)});
  };
  // A sound pack, used only to be cut short below.
  std::string good = build_mrpack(mrpack_index("Good", deps));
  const std::string kNotWhole = "zip: invalid Zip archive: Could not find central directory end";
  // The NUL cases pass an explicit length, since a string made from the bare literal would end at
  // "mods/a". The 15 and 20 count every byte, the NUL included; the override's error has 10,
  // because the "overrides/" prefix is gone from the reported path. The last truncated case drops
  // 10 bytes, which cuts into the ZIP end record of at least 22 bytes, while the halved one loses
  // it altogether.
  std::vector<HostilePack> out = {
      {"dotdot", with_file("../x"), "unsafe path: ../x"},
      {"absolute", with_file("/x"), "unsafe path: /x"},
      {"dot", with_file("./x"), "unsafe path: ./x"},
      {"empty", with_file(""), "unsafe path: "},
      {"backslash", with_file("mods\\..\\..\\x"), "unsafe path: mods\\..\\..\\x"},
      {"nul", with_file(std::string("mods/a\0/../../x", 15)),
       "unsafe path: " + std::string("mods/a\0/../../x", 15)},
      {"override-dotdot", with_override({"overrides/../x", "evil"}), "unsafe path: ../x"},
      {"override-backslash", with_override({"overrides/..\\..\\x", "evil"}),
       "unsafe path: ..\\..\\x"},
      {"override-nul", with_override({std::string("overrides/a\0/../../x", 20), "evil"}),
       "unsafe path: " + std::string("a\0/../../x", 10)},
      {"symlink", with_override({"overrides/link", "/etc/passwd", ZipEntry::Symlink}),
       "unsafe path: link"},
      {"no-index", build_zip({{"overrides/a.txt", "a"}}), "mrpack: missing modrinth.index.json"},
      {"duplicate-key",
       build_mrpack_text(R"({"formatVersion":1,"versionId":"1","name":"a","name":"b","files":[],)"
                         R"("dependencies":{"minecraft":"1.20.1"}})"),
       "json: duplicate field `name`"},
      {"no-minecraft", build_mrpack(mrpack_index("NoGame", {{"fabric-loader", "0.15.0"}})),
       "mrpack: no minecraft version in dependencies"},
      {"bad-minecraft", build_mrpack(mrpack_index("BadGame", {{"minecraft", "../1.20.1"}})),
       "mrpack: invalid minecraft version: ../1.20.1"},
      {"not-zip", "this is not a zip archive", kNotWhole},
      {"truncated", good.substr(0, good.size() / 2), kNotWhole},
      {"truncated-in-its-directory", good.substr(0, good.size() - 10), kNotWhole},
      {"bomb",
       build_mrpack(mrpack_index("Bomb", deps), {{"overrides/bomb.bin", std::string(1 << 20, '\0'),
                                                  ZipEntry::File, true, 0xFFFFFFF0u},
                                                 {"overrides/bomb2.bin", std::string(1 << 20, '\0'),
                                                  ZipEntry::File, true, 0xFFFFFFF0u}}),
       "mrpack: overrides too large"},
  };
  return out;
}

}  // namespace testing_support
