// The download loop: one thread drives a curl multi handle. It takes jobs from the sets' queues
// within their limits, keeps one transfer per target, streams bodies into part files while
// hashing them, and hands each result to every job that waits for it.
#include "platform/download_engine.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/sha1.hpp"
#include "platform/download_internal.hpp"

namespace platform {

namespace fs = std::filesystem;
using SetPtr = std::shared_ptr<DownloadSet::State>;

namespace {

struct Transfer {
  std::string key;       // path_key of the target
  std::string part_key;  // path_key of the part file
  DownloadJob job;       // `part` resolved
  std::shared_ptr<http::Client::Impl> client;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  Sha1 hash;
  int fd = -1;
  bool opened = false;                 // the part file was created by this transfer
  std::optional<LauncherError> error;  // a refusal decided in the body callback
  std::vector<SetPtr> waiting;         // one entry per job that gets this transfer's result

  static size_t on_body(char* data, size_t size, size_t n, void* user);
  bool open_part();
};

std::string effective_url(CURL* h, const std::string& fallback) {
  char* u = nullptr;
  curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &u);
  return u ? std::string(u) : fallback;
}

// The status check before the first body byte: 400 to 599 refuse the body.
std::optional<LauncherError> status_error(CURL* h, const std::string& url) {
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  http::Response r;
  r.status = status;
  r.url = effective_url(h, url);
  auto st = r.error_for_status();
  if (st) return std::nullopt;
  return std::move(st).error();
}

bool Transfer::open_part() {
  fd = ::open(job.part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = LauncherError::io_errno(errno);
    return false;
  }
  opened = true;
  return true;
}

size_t Transfer::on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * n;
  if (t->fd < 0) {
    if ((t->error = status_error(t->easy, t->job.url))) return 0;
    if (!t->open_part()) return 0;
  }
  if (t->job.sha1) t->hash.update(std::string_view(data, len));
  size_t off = 0;
  while (off < len) {
    ssize_t w = ::write(t->fd, data + off, len - off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      t->error = w == 0 ? LauncherError::io_other("failed to write whole buffer")
                        : LauncherError::io_errno(errno);
      return 0;
    }
    off += static_cast<size_t>(w);
  }
  return len;
}

struct Blocked {
  SetPtr set;
  DownloadJob job;
};

class Engine final : public DownloadEngine::Impl {
 public:
  Engine() {
    http::detail::global_init();
    multi_ = curl_multi_init();
    if (!multi_) std::abort();
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 64L);
    thread_ = std::thread([this] { run(); });
    thread_.detach();  // lives as long as the process
  }

  void notify(const SetPtr& set) override { post(set, false); }
  void cancel(const SetPtr& set) override { post(set, true); }

 private:
  void post(const SetPtr& set, bool cancel) {
    {
      std::lock_guard lk(inbox_mu_);
      inbox_.emplace_back(set, cancel);
    }
    curl_multi_wakeup(multi_);
  }

  void run() {
    while (true) {
      take_inbox();
      admit();
      int still = 0;
      curl_multi_perform(multi_, &still);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
        finish(t, m->data.result);
      }
      admit();
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void take_inbox() {
    std::vector<std::pair<SetPtr, bool>> items;
    {
      std::lock_guard lk(inbox_mu_);
      items.swap(inbox_);
    }
    for (auto& [set, cancel] : items) {
      if (cancel) {
        drop_set(set);
        std::lock_guard lk(set->mu);
        set->released = true;
        set->cv.notify_all();
      } else {
        if (std::find(sets_.begin(), sets_.end(), set) == sets_.end()) sets_.push_back(set);
        // At once, so that a job added before another set's cancel finds that set's transfer.
        admit(set);
      }
    }
  }

  // Starts queued jobs of every set while the set has a free slot.
  void admit() {
    auto sets = sets_;
    for (auto& set : sets) admit(set);
  }

  void admit(const SetPtr& set) {
    while (set->max_parallel == 0 || set->running < set->max_parallel) {
      DownloadJob job;
      {
        std::lock_guard lk(set->mu);
        if (set->closed || set->queue.empty()) break;
        job = std::move(set->queue.front());
        set->queue.pop_front();
      }
      ++set->running;
      start(set, std::move(job));
    }
  }

  void start(const SetPtr& set, DownloadJob job) {
    std::string key = path_key(job.target);
    if (auto it = flights_.find(key); it != flights_.end()) {
      it->second->waiting.push_back(set);
      return;
    }
    if (job.part.empty()) job.part = part_path(job.target);
    std::string part_key = path_key(job.part);
    if (parts_.contains(part_key)) {
      // Another target's transfer writes this part file; wait until it is done.
      blocked_.push_back({set, std::move(job)});
      return;
    }
    std::error_code ec;
    fs::create_directories(job.target.parent_path(), ec);
    if (!ec) fs::create_directories(job.part.parent_path(), ec);
    if (ec) {
      deliver(set, {job.target, fsx_error(ec), false});
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->key = key;
    t->part_key = part_key;
    t->client = set->client;
    t->job = std::move(job);
    t->waiting.push_back(set);
    t->easy = t->client->acquire();
    CURL* h = t->easy;
    curl_easy_setopt(h, CURLOPT_URL, t->job.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(h, CURLOPT_PRIVATE, t.get());
    for (const auto& [name, value] : t->job.headers) {
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headers = curl_slist_append(t->headers, line.c_str());
    }
    if (t->headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi_, h);
    started.fetch_add(1, std::memory_order_relaxed);
    parts_.insert({part_key, t.get()});
    flights_.emplace(key, std::move(t));
  }

  static LauncherError fsx_error(const std::error_code& ec) {
    return LauncherError::io_errno(ec.value());
  }

  // The outcome of a completed transfer.
  Status outcome(Transfer& t, CURLcode rc) {
    if (t.error) return *t.error;
    if (rc != CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      if (status > 0 && !(status >= 300 && status < 400))
        return http::detail::body_error(t.job.url, rc, t.errbuf);
      return http::detail::send_error(t.job.url, rc, t.errbuf);
    }
    if (t.fd < 0) {  // an empty body: the status is checked only now
      if (auto e = status_error(t.easy, t.job.url)) return *e;
      if (!t.open_part()) return *t.error;
    }
    int fd = t.fd;
    t.fd = -1;
    if (::close(fd) != 0) return LauncherError::io_errno(errno);
    if (t.job.sha1 && t.hash.hex_digest() != *t.job.sha1)
      return LauncherError::hash_mismatch(t.job.target.string());
    if (::rename(t.job.part.c_str(), t.job.target.c_str()) != 0)
      return LauncherError::io_errno(errno);
    return {};
  }

  void finish(Transfer* raw, CURLcode rc) {
    Status st = outcome(*raw, rc);
    if (!st) discard_part(*raw);
    auto t = release(raw);
    for (auto& set : t->waiting) {
      DownloadResult r{t->job.target, st, true};
      deliver(set, std::move(r));
    }
    retry_blocked();
  }

  // Closes and deletes the part file of a transfer that will not complete.
  static void discard_part(Transfer& t) {
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    if (t.opened) ::unlink(t.job.part.c_str());
  }

  // Takes the transfer out of the loop and the maps; the caller owns what is returned.
  std::unique_ptr<Transfer> release(Transfer* raw) {
    curl_multi_remove_handle(multi_, raw->easy);
    curl_slist_free_all(raw->headers);
    raw->client->release(raw->easy);
    raw->easy = nullptr;
    raw->headers = nullptr;
    parts_.erase(raw->part_key);
    auto node = flights_.extract(raw->key);
    return std::move(node.mapped());
  }

  void deliver(const SetPtr& set, DownloadResult r) {
    bool failed = !r.status;
    {
      std::lock_guard lk(set->mu);
      if (set->closed) return;
      if (set->running > 0) --set->running;
      set->results.push_back(std::move(r));
      if (failed) {
        set->closed = true;
        set->queue.clear();
      }
    }
    // The rest of a failed set is stopped before its caller sees the error.
    if (failed) drop_set(set);
    set->cv.notify_all();
  }

  // Forgets every job of the set; transfers nobody else waits for stop where they stand.
  void drop_set(const SetPtr& set) {
    sets_.erase(std::remove(sets_.begin(), sets_.end(), set), sets_.end());
    std::erase_if(blocked_, [&](const Blocked& b) { return b.set == set; });
    std::vector<Transfer*> orphans;
    for (auto& [key, t] : flights_) {
      std::erase(t->waiting, set);
      if (t->waiting.empty()) orphans.push_back(t.get());
    }
    for (Transfer* t : orphans) {
      discard_part(*t);
      release(t);
    }
    set->running = 0;
    if (!orphans.empty()) retry_blocked();
  }

  void retry_blocked() {
    if (blocked_.empty()) return;
    auto blocked = std::move(blocked_);
    blocked_.clear();
    for (auto& b : blocked) start(b.set, std::move(b.job));
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex inbox_mu_;
  std::vector<std::pair<SetPtr, bool>> inbox_;
  // Engine thread only.
  std::vector<SetPtr> sets_;
  std::unordered_map<std::string, std::unique_ptr<Transfer>> flights_;  // by target
  std::unordered_map<std::string, Transfer*> parts_;                    // by part file
  std::vector<Blocked> blocked_;
};

}  // namespace

DownloadEngine::DownloadEngine() : impl_(new Engine) {}

DownloadEngine& DownloadEngine::global() {
  // Never destroyed: its thread serves the process until it ends.
  static DownloadEngine* engine = new DownloadEngine;
  return *engine;
}

std::uint64_t DownloadEngine::transfers_started() const {
  return impl_->started.load(std::memory_order_relaxed);
}

}  // namespace platform
