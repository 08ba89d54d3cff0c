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

// Judged on the parsed address, as the request would go out: https, or plain http to this
// machine itself (the loopback servers of tests). Every redirect is https. An address with user
// information is refused: it only serves to hide the host it names.
bool allowed_address(const std::string& url, bool redirect) {
  auto parts = http::url_parts(url);
  if (!parts || parts->userinfo) return false;
  if (parts->scheme == "https") return true;
  if (redirect || parts->scheme != "http") return false;
  const std::string host = text::ascii_lower(parts->host);
  return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

LauncherError refused_address(const std::string& url) {
  return LauncherError::other("update: the download address must use https: " + url);
}

constexpr int kMaxRedirects = 10;

struct Sha256 {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  Sha256() {
    if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) std::abort();
  }
  void update(std::string_view b) { EVP_DigestUpdate(md.get(), b.data(), b.size()); }
  // Finishes the digest, so it is called once, after the last update. Each byte gives two digits,
  // high half first: 0xA7 becomes "a7".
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

// The page hears of the download at a pace it can show: whenever the whole percent changes when
// the length is known, else every 100 ms, and once more with the final count.
class ProgressPace {
 public:
  explicit ProgressPace(Emitter& events) : events_(events) {}
  void update(uint64_t received, uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    const bool due = total > 0 ? percent(received, total) != percent(shown_, total)
                               : now - shown_at_ >= std::chrono::milliseconds(100);
    if (due) show(received, total, now);
  }
  void end(uint64_t received, uint64_t total) {
    if (received != shown_) show(received, total, std::chrono::steady_clock::now());
  }

 private:
  static uint64_t percent(uint64_t n, uint64_t total) {
    return n >= total ? 100 : static_cast<uint64_t>(static_cast<long double>(n) * 100 / total);
  }
  void show(uint64_t received, uint64_t total, std::chrono::steady_clock::time_point at) {
    emit_progress(events_, received, total);
    shown_ = received;
    shown_at_ = at;
  }
  Emitter& events_;
  uint64_t shown_ = 0;
  std::chrono::steady_clock::time_point shown_at_ = std::chrono::steady_clock::now();
};

// The private folder; removed with what it holds unless `keep()` was called.
struct PrivateDir {
  fs::path path;
  bool kept = false;
  ~PrivateDir() {
    if (kept || path.empty()) return;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The address must be the one the last check offered, and one the launcher may ask.
Result<Offers::Offer> offered(const Offers& offers, const std::string& url) {
  auto offer = offers.last();
  if (!offer || offer->url != url)
    return LauncherError::other("update: the address was not offered by the last update check");
  if (!allowed_address(url, /*redirect=*/false)) return refused_address(url);
  return *offer;
}

// The folder must take new files before anything is fetched; making the private folder there is
// the test that also holds for root and for read-only file systems.
Status make_private_dir(const fs::path& dir_of_exe, PrivateDir& dir) {
  std::string tmpl = (dir_of_exe / ".zarvi-update-XXXXXX").string();
  if (::access(dir_of_exe.c_str(), W_OK) != 0 || !::mkdtemp(tmpl.data()))
    return LauncherError::other("update: the launcher's folder is not writable: " +
                                dir_of_exe.string() + " (" + std::strerror(errno) + ")");
  dir.path = tmpl;
  return {};
}

// What the download has written so far, and what it has learnt of it on the way.
struct Download {
  fsx::UniqueFd out;
  uint64_t max_bytes = 0;
  uint64_t announced = 0;
  uint64_t received = 0;
  std::string head;  // the first bytes, for the ELF check
  Sha256 digest;
};

// One request without following redirects: the body goes into the download, a redirect's target
// into `next`.
Status fetch_one(http::Client& client, const std::string& at, Download& d, ProgressPace& pace,
                 std::optional<std::string>& next) {
  std::optional<LauncherError> failure;
  auto st = client.stream(
      http::Request{"GET", at, {}, {}, /*follow_redirects=*/false},
      [&](long status, const http::Headers& headers) {
        http::Response r;
        r.status = status;
        r.url = at;
        r.headers = headers;
        if (status >= 300 && status <= 399 && status != 304 && !r.header("Location").empty()) {
          auto to = http::resolve_url(at, r.header("Location"));
          if (to)
            next = std::move(to).value();
          else
            failure = std::move(to).error();
          return false;
        }
        if (auto bad = r.error_for_status(); !bad) {
          failure = bad.error();
          return false;
        }
        d.announced = http::announced_length(headers).value_or(0);
        if (d.announced > d.max_bytes) {
          failure = http::too_large_error(at, d.max_bytes);
          return false;
        }
        return true;
      },
      [&](std::string_view chunk) {
        if (d.received + chunk.size() > d.max_bytes) {
          failure = http::too_large_error(at, d.max_bytes);
          return false;
        }
        if (auto w = fsx::write_all(d.out.get(), chunk); !w) {
          failure = w.error();
          return false;
        }
        if (d.head.size() < 4) d.head.append(chunk.substr(0, 4 - d.head.size()));
        d.digest.update(chunk);
        d.received += chunk.size();
        pace.update(d.received, d.announced);
        return true;
      });
  if (failure) return *failure;
  if (next || st) return {};
  return st.error();
}

// The release, fetched whole into the download. Redirects are followed here, one at a time, so
// that each address is judged before it is asked.
Status fetch_release(Emitter& events, http::Client& client, const std::string& url, Download& d) {
  ProgressPace pace(events);
  std::string at = url;
  for (int redirects = 0;; ++redirects) {
    std::optional<std::string> next;
    TRY_VOID(fetch_one(client, at, d, pace, next));
    if (!next) break;
    if (!allowed_address(*next, /*redirect=*/true)) return refused_address(*next);
    if (redirects == kMaxRedirects)
      return LauncherError::http("error sending request for url (" + url + "): Maximum (" +
                                 std::to_string(kMaxRedirects) + ") redirects followed");
    at = std::move(*next);
  }
  if (d.announced != 0 && d.received != d.announced)
    return LauncherError::http("error reading response body for url (" + at +
                               "): the download ended after " + std::to_string(d.received) +
                               " of " + std::to_string(d.announced) + " bytes");
  pace.end(d.received, d.announced);
  if (::fsync(d.out.get()) != 0) return LauncherError::io_errno(errno);
  d.out.reset();
  return {};
}

// Only a Linux executable that matches the offered checksum (when there is one) replaces the
// launcher.
Status check_release(Download& d, const Offers::Offer& offer) {
  if (d.head != std::string_view("\x7f"
                                 "ELF",
                                 4))
    return LauncherError::other("update: the download is not a Linux executable");
  if (offer.sha256 && text::ascii_lower(*offer.sha256) != d.digest.hex())
    return LauncherError::other("update: the download does not match the release's sha256");
  return {};
}

}  // namespace

Result<ApplyTarget> running_target() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return LauncherError::other("current_exe: " + ec.message());
  return ApplyTarget{exe, static_cast<uint32_t>(::getpid())};
}

Status apply_update(Emitter& events, http::Client& client, const std::string& url,
                    const Offers& offers, const ApplyTarget& target, uint64_t max_bytes) {
  const Offers::Offer offer = TRY(offered(offers, url));
  PrivateDir dir;
  TRY_VOID(make_private_dir(target.exe.parent_path(), dir));
  const std::string pid = std::to_string(target.pid);
  const fs::path download = dir.path / ("zarvi-launcher-update-" + pid);
  const fs::path script = dir.path / ("zarvi-update-" + pid + ".sh");

  emit_progress(events, 0, 0);
  Download d;
  d.max_bytes = max_bytes;
  d.out.reset(::open(download.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!d.out) return LauncherError::io_errno(errno);
  TRY_VOID(fetch_release(events, client, url, d));
  TRY_VOID(check_release(d, offer));

  TRY_VOID(fsx::write_atomic(
      script, update_script(target.pid, download.string(), target.exe.string(), dir.path.string()),
      0755));
  auto started = platform::spawn_detached({"sh", script.string()}, /*null_streams=*/true);
  if (!started) return LauncherError::other("spawn updater: " + started.error().payload());
  dir.kept = true;
  return {};
}

void delayed_exit() {
  // The pause is shorter than the script's first sleep of one second, so the process is normally
  // gone before the script sends TERM.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::_Exit(0);
}

}  // namespace updater
