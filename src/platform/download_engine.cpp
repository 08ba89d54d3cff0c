// The download loop: one thread drives a curl multi handle. It takes jobs from the sets' queues
// within their limits, keeps one transfer per target, passes the bodies to the sink thread (part
// file, digest, rename), and hands each result to every job that waits for it.
#include "platform/download_engine.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/download_internal.hpp"
#include "platform/download_sink.hpp"

namespace platform {

namespace fs = std::filesystem;
using SetPtr = std::shared_ptr<DownloadSet::State>;

namespace {

class Engine;

struct Transfer {
  Engine* engine = nullptr;
  std::string key;       // path_key of the target
  std::string part_key;  // path_key of the part file
  DownloadJob job;       // `part` resolved
  std::shared_ptr<http::Client::Impl> client;
  std::shared_ptr<PartFile> file;
  Sink* sink = nullptr;  // the file thread of this part file
  CURL* easy = nullptr;  // null once the network part is over
  curl_slist* headers = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  bool body_started = false;
  std::uint64_t received = 0;  // body bytes taken by the sink
  bool paused = false;
  bool abandoned = false;  // dropped while the sink finishes it: its result goes to nobody
  std::optional<LauncherError> error;  // a refused status, decided before the first body byte
  std::vector<SetPtr> waiting;         // one entry per job that gets this transfer's result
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

struct Blocked {
  SetPtr set;
  DownloadJob job;
};

class Engine final : public DownloadEngine::Impl {
 public:
  Engine() {
    // Several file threads, so that a small body's finish does not queue behind a big one's
    // pieces; a part file always goes to the same one, which keeps its work in order.
    for (int i = 0; i < kSinks; ++i)
      sinks_.push_back(std::make_unique<Sink>([this] { curl_multi_wakeup(multi_); }));
    http::detail::global_init();
    multi_ = curl_multi_init();
    if (!multi_) std::abort();
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 64L);
    thread_ = std::thread([this] { run(); });
    thread_.detach();  // lives as long as the process
  }

  void notify(const SetPtr& set) override { post({set, false, {}, {}}); }
  void cancel(const SetPtr& set) override { post({set, true, {}, {}}); }

 private:
  struct Message {
    SetPtr set;  // notify or cancel
    bool cancel;
    std::shared_ptr<Transfer> done;  // or: the sink finished this transfer
    Status status;
  };

  void post(Message m) {
    {
      std::lock_guard lk(inbox_mu_);
      inbox_.push_back(std::move(m));
    }
    curl_multi_wakeup(multi_);
  }

  static size_t on_body(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    const std::uint64_t cap = t->client->options.max_file_bytes;
    if (!t->body_started) {
      if ((t->error = status_error(t->easy, t->job.url))) return 0;
      // Announced past the cap: refused before a byte reaches the disk.
      curl_off_t announced = -1;
      curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      if (!t->job.size && announced > 0 && static_cast<std::uint64_t>(announced) > cap) {
        t->error = http::too_large_error(t->job.url, cap);
        return 0;
      }
      t->body_started = true;
    }
    if (t->file->failed) return 0;  // the sink could not create or write the part file
    // A body that runs past its known size is not the file, and one of unknown size may not grow
    // past the cap, whatever length was announced: it stops here, before it can fill the disk.
    if (t->job.size && t->received + len > *t->job.size) {
      t->error = LauncherError::http("error reading response body for url (" + t->job.url +
                                     "): body longer than its known size of " +
                                     std::to_string(*t->job.size) + " bytes");
      return 0;
    }
    if (!t->job.size && t->received + len > cap) {
      t->error = http::too_large_error(t->job.url, cap);
      return 0;
    }
    if (!t->sink->write(t->file, std::string_view(data, len))) {
      t->paused = true;
      t->engine->paused_.push_back(t);
      return CURL_WRITEFUNC_PAUSE;
    }
    t->received += len;
    return len;
  }

  void run() {
    while (true) {
      take_inbox();
      admit();
      resume_paused();
      int still = 0;
      curl_multi_perform(multi_, &still);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
        network_done(t, m->data.result);
      }
      admit();
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  void take_inbox() {
    std::vector<Message> items;
    {
      std::lock_guard lk(inbox_mu_);
      items.swap(inbox_);
    }
    for (auto& m : items) {
      if (m.done) {
        complete(m.done, std::move(m.status));
      } else if (m.cancel) {
        drop_set(m.set);
        std::lock_guard lk(m.set->mu);
        m.set->released = true;
        m.set->cv.notify_all();
      } else {
        if (std::find(sets_.begin(), sets_.end(), m.set) == sets_.end()) sets_.push_back(m.set);
        // At once, so that a job added before another set's cancel finds that set's transfer.
        admit(m.set);
      }
    }
  }

  // Transfers whose file thread has room again go on (the thread wakes the loop when it has).
  void resume_paused() {
    if (paused_.empty()) return;
    auto paused = std::move(paused_);
    paused_.clear();
    for (Transfer* t : paused) {
      if (!t->sink->has_room()) {
        paused_.push_back(t);
        continue;
      }
      t->paused = false;
      curl_easy_pause(t->easy, CURLPAUSE_CONT);  // may deliver the held piece right here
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
    if (job.url.find('\0') != std::string::npos) {  // never sent cut short
      deliver(set,
              {job.target, http::detail::send_error(job.url, CURLE_URL_MALFORMAT, nullptr), false});
      return;
    }
    std::string key = path_key(job.target);
    if (auto it = flights_.find(key); it != flights_.end()) {
      if (it->second->abandoned) {
        // Its file is being thrown away; start afresh once that is done.
        blocked_.push_back({set, std::move(job)});
      } else {
        it->second->waiting.push_back(set);
      }
      return;
    }
    // This target is another transfer's part file, or the part file this one would write is:
    // wait until that transfer is done.
    auto part = part_for(job, key);
    if (parts_.contains(key) || !part) {
      blocked_.push_back({set, std::move(job)});
      return;
    }
    job.part = std::move(part->first);
    std::string part_key = std::move(part->second);
    std::error_code ec;
    fs::create_directories(job.target.parent_path(), ec);
    if (!ec) fs::create_directories(job.part.parent_path(), ec);
    if (ec) {
      deliver(set, {job.target, LauncherError::io_errno(ec.value()), false});
      return;
    }
    auto t = std::make_shared<Transfer>();
    t->engine = this;
    t->key = key;
    t->part_key = part_key;
    t->client = set->client;
    t->job = std::move(job);
    t->file = std::make_shared<PartFile>();
    t->file->part = t->job.part;
    t->file->target = t->job.target;
    t->file->sha1 = t->job.sha1;
    t->sink = sinks_[std::hash<std::string>{}(part_key) % sinks_.size()].get();
    t->waiting.push_back(set);
    t->easy = t->client->acquire();
    CURL* h = t->easy;
    curl_easy_setopt(h, CURLOPT_URL, t->job.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Never CURLOPT_PIPEWAIT: a transfer that waits for a busy connection to show whether it can
    // carry more streams is outside every time limit, and when that connection belongs to one of
    // the client's own requests (another curl loop) nothing here ever wakes it again. A transfer
    // takes an idle or multiplexed connection, or opens its own.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Engine::on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(h, CURLOPT_PRIVATE, t.get());
    for (const auto& [name, value] : t->job.headers) {
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headers = curl_slist_append(t->headers, line.c_str());
    }
    if (t->headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi_, h);
    started.fetch_add(1, std::memory_order_relaxed);
    parts_.insert(part_key);
    flights_.emplace(key, std::move(t));
  }

  // The part file of a job (its own `part`, else part_path) and its key. It is never the target
  // itself, another transfer's target or a file that exists (a target of the folder): then a
  // number goes before ".part" ("x.part" -> "x.1.part"), the first one free. A marked part file
  // left behind by a killed run is no such file: it is rewritten. None while the name is the
  // part file of another transfer.
  std::optional<std::pair<fs::path, std::string>> part_for(const DownloadJob& job,
                                                           const std::string& target_key) const {
    const fs::path base = job.part.empty() ? part_path(job.target) : job.part;
    for (unsigned n = 0;; ++n) {
      fs::path part = n == 0 ? base : numbered(base, n);
      std::string key = path_key(part);
      if (parts_.contains(key)) return std::nullopt;
      struct stat st;
      if (key == target_key || flights_.contains(key)) continue;
      if (::lstat(part.c_str(), &st) == 0 && !is_marked_part(part)) continue;
      return std::pair{std::move(part), std::move(key)};
    }
  }

  static fs::path numbered(const fs::path& part, unsigned n) {
    std::string name = part.filename().string();
    const std::string suffix = ".part";
    const bool has_suffix = name.size() > suffix.size() && name.ends_with(suffix);
    if (has_suffix) name.resize(name.size() - suffix.size());
    return part.parent_path() / (name + "." + std::to_string(n) + (has_suffix ? suffix : ""));
  }

  // The network side of a transfer ended: refuse it here, or let the sink finish the file.
  void network_done(Transfer* raw, CURLcode rc) {
    std::shared_ptr<Transfer> t = flights_.at(raw->key);
    std::optional<LauncherError> failure = t->error;
    if (!failure && rc != CURLE_OK && !t->file->failed) {
      long status = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      failure = status > 0 && !(status >= 300 && status < 400)
                    ? http::detail::body_error(t->job.url, rc, t->errbuf)
                    : http::detail::send_error(t->job.url, rc, t->errbuf);
    }
    if (!failure && !t->body_started) failure = status_error(t->easy, t->job.url);  // empty body
    release_handle(*t);
    if (failure) {
      Sink::discard(*t->file);
      complete(t, std::move(*failure));
      return;
    }
    t->sink->finish(t->file, [this, t](Status st) { post({nullptr, false, t, std::move(st)}); });
  }

  // The transfer's outcome is known: every job waiting for it gets it.
  void complete(const std::shared_ptr<Transfer>& t, Status st) {
    auto it = flights_.find(t->key);
    if (it == flights_.end() || it->second != t) return;
    flights_.erase(it);
    parts_.erase(t->part_key);
    for (auto& set : t->waiting) deliver(set, {t->job.target, st, true});
    retry_blocked();
  }

  void release_handle(Transfer& t) {
    if (!t.easy) return;
    if (t.paused) std::erase(paused_, &t);
    curl_multi_remove_handle(multi_, t.easy);
    curl_slist_free_all(t.headers);
    t.client->release(t.easy);
    t.easy = nullptr;
    t.headers = nullptr;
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

  // Forgets every job of the set. Transfers nobody else waits for stop where they stand, and
  // their part files are deleted before this returns. One whose file the sink is finishing stays
  // listed (abandoned) until the sink has let go of it.
  void drop_set(const SetPtr& set) {
    sets_.erase(std::remove(sets_.begin(), sets_.end(), set), sets_.end());
    std::erase_if(blocked_, [&](const Blocked& b) { return b.set == set; });
    std::vector<std::shared_ptr<Transfer>> orphans;
    for (auto& [key, t] : flights_) {
      std::erase(t->waiting, set);
      if (t->waiting.empty() && !t->abandoned) orphans.push_back(t);
    }
    for (auto& t : orphans) {
      Sink::discard(*t->file);
      if (t->easy) {
        release_handle(*t);
        flights_.erase(t->key);
        parts_.erase(t->part_key);
      } else {
        t->abandoned = true;
      }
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
  static constexpr int kSinks = 4;
  std::vector<std::unique_ptr<Sink>> sinks_;
  std::thread thread_;
  std::mutex inbox_mu_;
  std::vector<Message> inbox_;
  // Engine thread only.
  std::vector<SetPtr> sets_;
  std::unordered_map<std::string, std::shared_ptr<Transfer>> flights_;  // by target
  std::unordered_set<std::string> parts_;                               // part files in use
  std::vector<Blocked> blocked_;
  std::vector<Transfer*> paused_;  // waiting for room in the sink
};

}  // namespace

DownloadEngine::DownloadEngine() : impl_(new Engine) {}

DownloadEngine& DownloadEngine::global() {
  // Never destroyed: its threads serve the process until it ends.
  static DownloadEngine* engine = new DownloadEngine;
  return *engine;
}

std::uint64_t DownloadEngine::transfers_started() const {
  return impl_->started.load(std::memory_order_relaxed);
}

}  // namespace platform
