#pragma once
// The page's files, built into the executable Brotli-compressed, and how a request path of the
// window's own scheme finds one of them. Knows nothing of the window toolkit.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace assets {

// One embedded file. `path` has no leading "/" ("index.html", "assets/index-3f2a.js"); the bytes
// between begin and end are the Brotli stream, `raw_size` the size once decompressed.
struct Asset {
  std::string_view path;
  std::string_view mime;
  const unsigned char* begin;
  const unsigned char* end;
  size_t raw_size;
};

// The table generated at build time from the page's files.
std::span<const Asset> embedded();

// Percent-decodes a path; bytes that do not form valid UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text);

// The asset that answers a request path: one trailing "/" dropped, percent-decoded, an empty
// path meaning "index.html", one leading "/" dropped; then the path itself, the path + ".html",
// the path + "/index.html", and finally "index.html". Null only when the table has no
// "index.html".
const Asset* lookup(std::span<const Asset> table, std::string_view request_path);

// The decompressed content of an asset.
Result<std::string> decompress(const Asset& asset);

}  // namespace assets
