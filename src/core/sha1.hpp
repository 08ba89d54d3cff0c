#pragma once
// SHA-1 digests in the form every download compares: 40 lower-case hexadecimal digits.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"

// A streaming SHA-1: feed the bytes piece by piece, then take the digest once.
class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(Sha1&&) noexcept;
  Sha1& operator=(Sha1&&) noexcept;

  void update(std::string_view bytes);
  // The digest of everything fed so far, as 40 lower-case hexadecimal digits. Ends the
  // computation: feed nothing after it.
  std::string hex_digest();

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

// The SHA-1 of the bytes as 40 lower-case hexadecimal digits.
std::string sha1_hex(std::string_view bytes);

// The SHA-1 of a file's content, read piece by piece; LauncherError::Io when it cannot be read.
Result<std::string> sha1_file_hex(const std::filesystem::path& path);
