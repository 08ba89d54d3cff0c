#include "updater/apply.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "core/fd.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "platform/events.hpp"
#include "platform/process.hpp"
#include "updater/script.hpp"

namespace updater {

namespace fs = std::filesystem;

namespace {

// http(s) addresses only; plain http only to a loopback host.
bool allowed_scheme(const std::string& url) {
  if (url.rfind("https://", 0) == 0) return true;
  for (const char* p : {"http://127.0.0.1:", "http://127.0.0.1/",
                        "http://localhost:", "http://localhost/", "http://[::1]:", "http://[::1]/"})
    if (url.rfind(p, 0) == 0) return true;
  return false;
}

struct Sha256 {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  Sha256() {
    if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) std::abort();
  }
  void update(std::string_view b) { EVP_DigestUpdate(md.get(), b.data(), b.size()); }
  std::string hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int n = 0;
    EVP_DigestFinal_ex(md.get(), out.data(), &n);
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned int i = 0; i < n; ++i) {
      s += digits[out[i] >> 4];
      s += digits[out[i] & 15];
    }
    return s;
  }
};

void emit_progress(Emitter& emitter, uint64_t received, uint64_t total) {
  json::Out p = json::Out::array();
  p.push_back("download");
  p.push_back(received);
  p.push_back(total);
  emitter.emit(events::kUpdateProgress, p);
}

// The private folder; removed with what it holds unless `keep()` was called.
struct PrivateDir {
  fs::path path;
  bool kept = false;
  ~PrivateDir() {
    if (kept || path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

Result<ApplyTarget> running_target() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return LauncherError::other("current_exe: " + ec.message());
  return ApplyTarget{exe, static_cast<uint32_t>(::getpid())};
}

Status apply_update(Emitter& events, http::Client& client, const std::string& url,
                    const Offers& offers, const ApplyTarget& target) {
  auto offer = offers.last();
  if (!offer || offer->url != url)
    return LauncherError::other("update: the address was not offered by the last update check");
  if (!allowed_scheme(url))
    return LauncherError::other("update: the download address must use https: " + url);
  // The folder must take new files before anything is fetched; making the private folder there
  // is the test that also holds for root and for read-only file systems.
  const fs::path dir_of_exe = target.exe.parent_path();
  std::string tmpl = (dir_of_exe / ".zarvi-update-XXXXXX").string();
  if (::access(dir_of_exe.c_str(), W_OK) != 0 || !::mkdtemp(tmpl.data()))
    return LauncherError::other("update: the launcher's folder is not writable: " +
                                dir_of_exe.string() + " (" + std::strerror(errno) + ")");
  PrivateDir dir{tmpl};
  const std::string pid = std::to_string(target.pid);
  const fs::path download = dir.path / ("zarvi-launcher-update-" + pid);
  const fs::path script = dir.path / ("zarvi-update-" + pid + ".sh");

  emit_progress(events, 0, 0);
  fsx::UniqueFd out(::open(download.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!out) return LauncherError::io_errno(errno);
  uint64_t announced = 0;
  uint64_t received = 0;
  std::string head;  // the first bytes, for the ELF check
  Sha256 digest;
  std::optional<LauncherError> failure;
  auto st = client.stream(
      http::Request{"GET", url, {}, {}},
      [&](long status, const http::Headers& headers) {
        http::Response r;
        r.status = status;
        r.url = url;
        if (auto bad = r.error_for_status(); !bad) {
          failure = bad.error();
          return false;
        }
        r.headers = headers;
        std::string len = r.header("Content-Length");
        announced = len.empty() ? 0 : std::strtoull(len.c_str(), nullptr, 10);
        return true;
      },
      [&](std::string_view chunk) {
        if (auto w = fsx::write_all(out.get(), chunk); !w) {
          failure = w.error();
          return false;
        }
        if (head.size() < 4) head.append(chunk.substr(0, 4 - head.size()));
        digest.update(chunk);
        received += chunk.size();
        emit_progress(events, received, announced);
        return true;
      });
  if (failure) return *failure;
  if (!st) return st.error();
  if (announced != 0 && received != announced)
    return LauncherError::http("error reading response body for url (" + url +
                               "): the download ended after " + std::to_string(received) + " of " +
                               std::to_string(announced) + " bytes");
  if (::fsync(out.get()) != 0) return LauncherError::io_errno(errno);
  out.reset();
  if (head != std::string_view("\x7f"
                               "ELF",
                               4))
    return LauncherError::other("update: the download is not a Linux executable");
  if (offer->sha256 && text::ascii_lower(*offer->sha256) != digest.hex())
    return LauncherError::other("update: the download does not match the release's sha256");

  TRY_VOID(fsx::write_atomic(
      script, update_script(target.pid, download.string(), target.exe.string(), dir.path.string()),
      0755));
  auto started = platform::spawn_detached({"sh", script.string()}, /*null_streams=*/true);
  if (!started) return LauncherError::other("spawn updater: " + started.error().payload());
  dir.kept = true;
  return {};
}

void delayed_exit() {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::_Exit(0);
}

}  // namespace updater
