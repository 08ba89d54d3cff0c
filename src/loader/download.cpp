/*
 * Fetches loader documents and libraries, and gives each library a SHA-1 before the download
 * engine gets it. download_libraries drops repeated targets, queues the libraries whose digest is
 * known, has published_all look up the missing digests, queues the rest and then takes the
 * engine's results on the calling thread. The lookups run on short-lived threads that are joined
 * before their results are read.
 */
#include "loader/download.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <set>
#include <thread>

#include "platform/download_engine.hpp"

namespace loader {
namespace {

namespace fs = std::filesystem;

// Checksums asked for at once.
constexpr std::size_t kChecksumFetchers = 16;

// An empty digest counts as none, so it leads to a lookup of the published one.
bool given(const std::optional<std::string>& sha1) {
  return sha1 && !sha1->empty();
}

platform::DownloadJob job_for(const LibraryDownload& lib, std::string sha1) {
  platform::DownloadJob job;
  job.url = lib.url;
  job.target = lib.target;
  job.sha1 = std::move(sha1);
  job.reuse = platform::Reuse::Sha1;
  return job;
}

// The published checksum of each library that needs one, fetched a few at a time.
Result<std::vector<std::string>> published_all(http::Client& client,
                                               const std::vector<const LibraryDownload*>& libs) {
  // One slot per library: threads write to different elements without a lock, and the results keep
  // the order of libs.
  std::vector<std::optional<Result<std::string>>> got(libs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter gives each index to one thread; a thread ends when its number is past the
    // end.
    for (std::size_t i; (i = next++) < libs.size();)
      got[i].emplace(published_sha1(client, libs[i]->url, libs[i]->name));
  };
  std::vector<std::thread> threads;
  // Counting from 1 leaves a share for the calling thread: 3 libraries start 2 threads, 40 start
  // 15.
  for (std::size_t k = 1; k < std::min(kChecksumFetchers, libs.size()); ++k)
    threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  std::vector<std::string> out;
  // Read in list order, so the error returned is that of the first failing library in the list,
  // not of the first to fail in time.
  for (auto& r : got) {
    if (!*r) return std::move(*r).error();
    out.push_back(std::move(**r));
  }
  return out;
}

}  // namespace

Result<http::Response> fetch_document(http::Client& client, const std::string& url) {
  auto resp = TRY(client.get(url));
  TRY_VOID(resp.error_for_status());
  return resp;
}

Result<std::string> published_sha1(http::Client& client, const std::string& url,
                                   const std::string& name) {
  auto resp = TRY(client.get(url + ".sha1"));
  if (resp.status == 404 || resp.status == 410)
    return LauncherError::other("no published checksum for " + name);
  TRY_VOID(resp.error_for_status());
  std::string_view text = resp.body;
  auto first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos) text.remove_prefix(first);
  // Keeps the text up to the next white space, so a file name after the digest is dropped. Without
  // white space the whole text stays; a blank body becomes empty and fails the length test.
  text = text.substr(0, text.find_first_of(" \t\r\n"));
  std::string hex(text);
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool ok = hex.size() == 40 && std::all_of(hex.begin(), hex.end(), [](char c) {
              return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
            });
  if (!ok) return LauncherError::other("bad published checksum for " + name);
  return hex;
}

Status download_libraries(http::Client& client, const std::vector<LibraryDownload>& libraries,
                          const std::function<void(std::size_t)>& on_done) {
  std::set<std::string> targets;
  std::vector<const LibraryDownload*> fetch, unchecked;
  std::size_t duplicates = 0;
  for (const auto& lib : libraries) {
    // Compared in normal form, so a/./b.jar and a/b.jar are one target. The first entry wins, with
    // its url and digest.
    if (!targets.insert(fs::path(lib.target).lexically_normal().string()).second) {
      ++duplicates;
      continue;
    }
    (given(lib.sha1) ? fetch : unchecked).push_back(&lib);
  }
  std::size_t done = 0;
  auto finished = [&] {
    ++done;
    if (on_done) on_done(done);
  };
  // Counted up front so that done still ends at libraries.size().
  for (std::size_t i = 0; i < duplicates; ++i) finished();
  // Libraries with a known digest start now; those without one follow when their published
  // checksum is in.
  platform::DownloadSet set(client);
  for (const auto* lib : fetch) set.add(job_for(*lib, *lib->sha1));
  if (!unchecked.empty()) {
    auto sums = published_all(client, unchecked);
    if (!sums) return std::move(sums).error();  // the set cancels what it started
    for (std::size_t i = 0; i < unchecked.size(); ++i)
      set.add(job_for(*unchecked[i], std::move((*sums)[i])));
  }
  while (auto r = set.next()) {
    if (!r->status) return std::move(r->status);
    finished();
  }
  return {};
}

}  // namespace loader

namespace loader::quilt {

Status download_maybe_sha1(http::Client& client, const std::string& url,
                           const std::filesystem::path& target,
                           const std::optional<std::string>& sha1) {
  return download_libraries(client, {{target.filename().string(), url, target, sha1}}, {});
}

}  // namespace loader::quilt
