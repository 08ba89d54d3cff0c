/*
 * Picks the embedded file for a request path and inflates it in one call. The search is linear and
 * returns a pointer into the caller's table, so it is valid as long as that table is.
 */
#include "platform/embed/assets.hpp"

#include <brotli/decode.h>

#include "core/percent.hpp"
#include "core/text.hpp"

namespace assets {
namespace {

const Asset* find(std::span<const Asset> table, std::string_view path) {
  for (const auto& a : table)
    if (a.path == path) return &a;
  return nullptr;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  return text::lossy_utf8(percent::decode(text));
}

const Asset* lookup(std::span<const Asset> table, std::string_view request_path) {
  std::string_view raw = request_path;
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  // "/docs/" has become "/docs" here and is then tried as "docs", "docs.html" and
  // "docs/index.html". An encoded slash at the end stays, as the trimming came before decoding.
  std::string path = percent_decode(raw);
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);
  if (const Asset* a = find(table, path)) return a;
  if (const Asset* a = find(table, path + ".html")) return a;
  if (const Asset* a = find(table, path + "/index.html")) return a;
  return find(table, "index.html");
}

Result<std::string> decompress(const Asset& asset) {
  std::string out(asset.raw_size, '\0');
  size_t decoded = out.size();
  auto rc = BrotliDecoderDecompress(static_cast<size_t>(asset.end - asset.begin), asset.begin,
                                    &decoded, reinterpret_cast<uint8_t*>(out.data()));
  // `decoded` held the buffer size and now holds the bytes written, so a stream that comes out
  // short is refused too.
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.raw_size)
    return LauncherError::other("corrupt embedded asset: " + std::string(asset.path));
  return out;
}

}  // namespace assets
