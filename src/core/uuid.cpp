/*
 * Turns bytes from the kernel's random source into UUID text or plain hex.
 */
#include "core/uuid.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/hex.hpp"

namespace uuid {
namespace {

void fill_random(uint8_t* p, size_t n) {
  // getrandom may be interrupted or deliver fewer bytes than asked, so loop until the buffer is
  // full.
  while (n > 0) {
    ssize_t got = getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed");
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
}

}  // namespace

std::string v4() {
  uint8_t b[16];
  fill_random(b, sizeof b);
  // Sets the version and variant bits that mark a version-4 UUID: 0xff becomes 0x4f here and 0xbf
  // in byte 8.
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    hex::append(out, b[i]);
  }
  return out;
}

std::string random_hex(size_t bytes) {
  std::vector<uint8_t> b(bytes);
  fill_random(b.data(), b.size());
  return hex::encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

}  // namespace uuid
