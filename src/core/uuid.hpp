#pragma once
#include <string>

namespace uuid {
// A random version-4 UUID from the operating system's random source, as 36 lower-case characters.
std::string v4();
// Random bytes from the operating system, as lower-case hex (2 * bytes characters).
std::string random_hex(size_t bytes);
}  // namespace uuid
