/*
 * Computes SHA-1 through OpenSSL's EVP interface, for bytes in memory and for files streamed chunk
 * by chunk into the same hasher.
 */
#include "core/sha1.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/fd.hpp"
#include "core/hex.hpp"

struct Sha1::Ctx {
  EVP_MD_CTX* md = nullptr;
  // Frees the OpenSSL context together with its owner; EVP_MD_CTX_free accepts null.
  ~Ctx() { EVP_MD_CTX_free(md); }
};

Sha1::Sha1() : ctx_(new Ctx) {
  ctx_->md = EVP_MD_CTX_new();
  if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_sha1(), nullptr) != 1) std::abort();
}

// Defaulted here and not in the header, because unique_ptr needs the complete Ctx to delete it.
Sha1::~Sha1() = default;
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;

void Sha1::update(std::string_view bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(ctx_->md, bytes.data(), bytes.size());
}

std::string Sha1::hex_digest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx_->md, digest, &len);
  return hex::encode(std::string_view(reinterpret_cast<const char*>(digest), len));
}

std::string sha1_hex(std::string_view bytes) {
  Sha1 h;
  h.update(bytes);
  return h.hex_digest();
}

Result<std::string> sha1_file_hex(const std::filesystem::path& path) {
  fsx::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return LauncherError::io_errno(errno);
  Sha1 h;
  // A read error returns from here, so no digest of a partly read file gets out.
  TRY_VOID(fsx::read_to_end(fd.get(), [&](std::string_view chunk) { h.update(chunk); }));
  return h.hex_digest();
}
