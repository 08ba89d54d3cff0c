#include "support/mrpack_builder.hpp"

#include <zlib.h>

namespace testing_support {
namespace {

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

std::string raw_deflate(const std::string& in) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string build_zip(const std::vector<ZipEntry>& entries) {
  std::string body, dir;
  for (const auto& e : entries) {
    std::string stored = e.deflate ? raw_deflate(e.data) : e.data;
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    uint32_t size = e.claimed_size ? *e.claimed_size : static_cast<uint32_t>(e.data.size());
    uint16_t method = e.deflate ? 8 : 0;
    uint32_t offset = static_cast<uint32_t>(body.size());
    auto common = [&](std::string& s) {
      put16(s, 20);  // version needed
      put16(s, 0);   // flags
      put16(s, method);
      put16(s, 0);     // time
      put16(s, 0x21);  // date (1980-01-01)
      put32(s, crc);
      put32(s, static_cast<uint32_t>(stored.size()));
      put32(s, size);
      put16(s, static_cast<uint32_t>(e.name.size()));
      put16(s, 0);  // extra
    };
    put32(body, 0x04034b50);
    common(body);
    body += e.name;
    body += stored;

    uint32_t mode = e.kind == ZipEntry::Dir       ? 0040755
                    : e.kind == ZipEntry::Symlink ? 0120777
                                                  : 0100644;
    put32(dir, 0x02014b50);
    put16(dir, (3 << 8) | 20);  // made by Unix
    common(dir);
    put16(dir, 0);  // comment
    put16(dir, 0);  // disk
    put16(dir, 0);  // internal attributes
    put32(dir, (mode << 16) | (e.kind == ZipEntry::Dir ? 0x10 : 0));
    put32(dir, offset);
    dir += e.name;
  }
  std::string out = body + dir;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(dir.size()));
  put32(out, static_cast<uint32_t>(body.size()));
  put16(out, 0);
  return out;
}

nlohmann::json mrpack_index(const std::string& name, const nlohmann::json& dependencies,
                            const nlohmann::json& files) {
  return {{"formatVersion", 1},          {"game", "minecraft"},
          {"versionId", "1.0.0"},        {"name", name},
          {"summary", "a test pack"},    {"files", files},
          {"dependencies", dependencies}};
}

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
  auto with_file = [&](const std::string& bad_path) {
    return build_mrpack(mrpack_index("Hostile", deps,
                                     {mrpack_file("mods/good.jar", file_url, file_sha1),
                                      mrpack_file(bad_path, file_url, file_sha1)}));
  };
  auto with_override = [&](ZipEntry e) {
    return build_mrpack(mrpack_index("Hostile", deps), {{"overrides/ok.txt", "ok"}, std::move(e)});
  };
  std::string good = build_mrpack(mrpack_index("Good", deps));
  const std::string kNotWhole = "zip: invalid Zip archive: Could not find central directory end";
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
