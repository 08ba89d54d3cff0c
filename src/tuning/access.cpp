#include "tuning/access.hpp"

#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "core/fs.hpp"

namespace tuning {
namespace {

std::filesystem::path executable_dir() {
  char buf[4096];
  // readlink writes no terminating NUL, so the path is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path();
}

std::array<unsigned char, SHA256_DIGEST_LENGTH> digest(std::string_view s) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> d{};
  SHA256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d.data());
  return d;
}

}  // namespace

std::optional<std::string> installed_access_code() {
  std::filesystem::path dir = executable_dir();
  if (!dir.empty()) {
    if (auto text = fsx::read_file(dir / "tuning-code")) {
      std::string line = text->substr(0, text->find('\n'));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) return line;
      // A readable file with an empty first line means no code at all; the configured value is not
      // consulted.
      return std::nullopt;
    }
  }
#ifdef ZARVI_TUNING_CODE
  if (std::string_view(ZARVI_TUNING_CODE).size() > 0) return std::string(ZARVI_TUNING_CODE);
#endif
  return std::nullopt;
}

bool access_code_matches(const std::optional<std::string>& code, std::string_view typed) {
  // A text far longer than any code is no code: it is refused before any work is spent on it.
  if (!code || typed.size() > kMaxTypedCode) return false;
  // Digests of both sides: equal lengths for the constant-time comparison, whatever was typed.
  auto a = digest(*code);
  auto b = digest(typed);
  bool same_digest = CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
  return same_digest & (code->size() == typed.size());
}

bool AccessGate::check(std::string_view typed) {
  bool ok = access_code_matches(code_, typed);
  // Stored on a match only, so a later wrong entry does not shut an open gate.
  if (ok) unlocked_.store(true, std::memory_order_release);
  return ok;
}

}  // namespace tuning
