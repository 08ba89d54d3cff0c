#pragma once
// Parallel verified downloads: one curl multi loop on a thread of its own, sharing connections,
// DNS answers and TLS sessions with the http::Client the jobs name (HTTP/2 streams where the
// server offers them). A transfer never waits for a connection that another request holds, so
// the client's time limits hold for it whatever else the client is doing.
//
// A job streams its body into a part file beside the target, hashing while it writes. The part
// file is created on the first body byte, after the status was checked, so a refused status or a
// failed connection leaves none. At the end the digest is compared with the expected SHA-1 (when
// the job gives one) and the part file is renamed over the target; on any failure the part file
// is deleted and the target stays as it was. Nothing is retried.
//
// One transfer per target path in the whole process: a job whose target is being downloaded
// already (by the same set or another one) waits for that transfer and gets its result. A part
// file is never a target: two targets whose part files would share a name, or a target that is
// another transfer's part file, take turns, and a part name that is a target or a file already
// there is numbered (see DownloadJob::part).
//
// Typical use, on a worker thread (next() blocks until a job finishes):
//
//   platform::DownloadSet assets(*state.client, 16);  // at most 16 jobs at once
//   assets.add({.url = u, .target = p, .size = n, .sha1 = h,
//               .reuse = platform::Reuse::SizeOrSha1});
//   while (auto r = assets.next()) {
//     if (!r->status) return r->status.error();  // the rest of the set is cancelled already
//     ...report progress, add the next job...
//   }
//
// or platform::download(client, job) for one file, or platform::download_all for a lazy list.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/http/client.hpp"

namespace platform {

// The part file of a target: its sibling whose name has the last extension replaced by "part",
// or ".part" appended when the name has none ("1.20.1.jar" -> "1.20.1.part", "a.tar.gz" ->
// "a.tar.part", "3f2a..." -> "3f2a....part").
std::filesystem::path part_path(const std::filesystem::path& target);

// Every part file the engine writes carries a mark (an extended attribute of the file), so that
// one left behind by a run that was killed is known as the launcher's own: the next transfer of
// its target truncates and rewrites it, where any other file of that name is kept. Where the file
// system keeps no such attributes, a left-over part file is kept like any other file. The mark
// goes again before the finished file takes its target's name.
void mark_as_part(int fd);
void unmark_part(int fd);
bool is_marked_part(const std::filesystem::path& path);

// What an existing target may be kept for, without a request.
enum class Reuse {
  None,        // always fetch
  Sha1,        // kept when its SHA-1 equals `sha1` (the file is read and hashed)
  SizeOrSha1,  // kept when it has exactly `size` bytes (not read); otherwise as Sha1
};

struct DownloadJob {
  std::string url;
  std::filesystem::path target;
  // The file's known size. Reuse::SizeOrSha1 keeps a target of this size; a fetched body that
  // runs past it stops with LauncherError::Http. Otherwise the body is judged by its digest, and
  // may not grow past the client's max_file_bytes (LauncherError::Http, the part file deleted).
  std::optional<std::uint64_t> size;
  // 40 lower-case hexadecimal digits, compared exactly. None: the body is moved into place
  // unchecked.
  std::optional<std::string> sha1;
  Reuse reuse = Reuse::None;
  // Empty: part_path(target). A part name that is the target itself, another transfer's target
  // or a file that exists (other than a marked part file left behind) gets a number before
  // ".part" instead ("x.part" -> "x.1.part").
  std::filesystem::path part;
  // Sent besides the client's own.
  http::Headers headers;
};

struct DownloadResult {
  std::filesystem::path target;
  // LauncherError::Http (request, status, interrupted or short body), LauncherError::Io (the
  // directory, the part file, the rename) or LauncherError::HashMismatch (payload: the target as
  // shown by path::string()).
  Status status;
  // False when an existing target was kept.
  bool fetched = false;
};

// A set of jobs with its own limit of jobs in progress. Results come back in the order in which
// jobs finish. The first failure cancels every other job of the set. The client must outlive the
// set. One thread uses a set at a time.
class DownloadSet {
 public:
  // max_parallel 0: no limit, every added job starts at once.
  explicit DownloadSet(http::Client& client, std::size_t max_parallel = 0);
  ~DownloadSet();  // cancel()
  DownloadSet(const DownloadSet&) = delete;
  DownloadSet& operator=(const DownloadSet&) = delete;

  // Adds a job. Its reuse check (a size query, or reading and hashing the existing target) runs
  // here on the calling thread; a kept target is a result at once. Otherwise the job starts as
  // soon as the set has a free slot. Does nothing after the set failed or was cancelled.
  void add(DownloadJob job);
  // Waits for the next finished job. None when no job is left: every result was taken, or the
  // set failed (after its error was given) or was cancelled.
  std::optional<DownloadResult> next();
  // Jobs added whose result next() has not given yet.
  std::size_t outstanding() const;
  // Stops every queued and running job of the set (their part files are deleted) and returns
  // when the engine holds none of them any more. A transfer that another set waits for goes on.
  void cancel();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// One job through a set of its own.
Status download(http::Client& client, DownloadJob job);

// One verified file (Reuse::Sha1): an existing target whose SHA-1 already equals `sha1` is left
// untouched (no request). Errors: Io (directories, part file, rename), Http (request, status
// 400-599, body cut off: the part file is removed), HashMismatch "hash mismatch for <target>"
// (part file removed, an older target stays as it was).
Status download_with_sha1(http::Client& client, const std::string& url,
                          const std::filesystem::path& target, const std::string& sha1);

// As download_with_sha1, but an existing target of exactly `size` bytes is trusted without being
// read (no request).
Status download_if_missing_or_bad_size(http::Client& client, const std::string& url,
                                       const std::filesystem::path& target, std::uint64_t size,
                                       const std::string& sha1);

// Every job that `next_job` gives (none: no more), at most `max_parallel` at once (0: no limit).
// A job is asked for only when a slot is free, so memory does not grow with the number of jobs.
// `on_done(done)` runs on the calling thread after each successful job, with the count so far.
// The first failure cancels the rest and is returned.
Status download_all(http::Client& client, std::size_t max_parallel,
                    const std::function<std::optional<DownloadJob>()>& next_job,
                    const std::function<void(std::size_t done)>& on_done = {});

// The loop behind every set (one per process). Tests and benchmarks may read its counters.
class DownloadEngine {
 public:
  static DownloadEngine& global();

  // Transfers started (requests sent) since the process began.
  std::uint64_t transfers_started() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  DownloadEngine();
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
