/*
 * Lays out a ZIP archive in memory as two growing strings, the local headers with their data and
 * the central directory, then joins them and appends the end record. Offsets noted in the
 * directory hold because the data string comes first in the result. Damaging works on the finished
 * bytes: it walks the local header signatures until a name matches.
 */
#include "support/zip_builder.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

namespace testing_support {
namespace {

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04, the signature damage_entry
// searches for.
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

std::string raw_deflate(const std::string& in) {
  z_stream z{};
  // Negative window bits give a raw deflate stream without the zlib header and trailer, as ZIP
  // method 8 requires.
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound covers the worst case, so the single Z_FINISH call can end the stream.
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
    // Only the uncompressed size can be a lie; the CRC and the compressed size stay real, so a
    // reader still finds the data's end.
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
    // The upper half carries the Unix mode, so a plain file gives 0100644 << 16 = 0x81a40000; 0x10
    // is the DOS directory bit.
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

std::string damage_entry(std::string zip, const std::string& name) {
  auto le16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(zip[at])) |
           static_cast<size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
  };
  const std::string local("PK\x03\x04", 4);
  for (size_t at = zip.find(local); at != std::string::npos; at = zip.find(local, at + 4)) {
    const size_t name_len = le16(at + 26), extra_len = le16(at + 28);
    if (zip.compare(at + 30, name_len, name) != 0) continue;
    // The first bytes of its data: the deflate stream's block header and what follows.
    const size_t data = at + 30 + name_len + extra_len;
    for (size_t k = data; k < data + 4 && k < zip.size(); ++k) zip[k] = static_cast<char>(~zip[k]);
    return zip;
  }
  // ADD_FAILURE marks the test failed without stopping it, so the caller still gets the archive,
  // unchanged.
  ADD_FAILURE() << "no entry " << name;
  return zip;
}

}  // namespace testing_support
