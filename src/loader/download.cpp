/*
 * Fetches documents and checksum texts over HTTP and downloads batches of library files against
 * their SHA-1 digests. A batch first drops repeated targets, queues the libraries that carry a
 * digest, and asks for the missing digests on several threads while those downloads are under way.
 * It then queues the rest and drains the set, and the first failure ends the call.
 */
#include "loader/download.hpp"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "core/text.hpp"
#include "platform/download_engine.hpp"

namespace loader {
namespace {

namespace fs = std::filesystem;

// Checksums asked for at once.
constexpr std::size_t kChecksumFetchers = 16;

// The first word of a published checksum text, lower-cased.
std::string checksum_word(std::string_view body) {
  return text::ascii_lower(text::first_word(body).value_or(std::string_view{}));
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
  // One slot per library: each thread writes only the index it drew from the counter, so the slots
  // need no lock, and the joins come before any read.
  std::vector<std::optional<Result<std::string>>> got(libs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < libs.size();)
      got[i].emplace(published_sha1(client, libs[i]->url, libs[i]->name));
  };
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread works too: 40 libraries start 15 threads for 16
  // fetchers, a single library starts none.
  for (std::size_t k = 1; k < std::min(kChecksumFetchers, libs.size()); ++k)
    threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  std::vector<std::string> out;
  for (auto& r : got) {
    // Checked in list order after all fetches, so the error returned belongs to the earliest
    // failing library, not the quickest failure.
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

// Returns the word without checking its form, unlike published_sha1: an empty body gives an empty
// string, not an error.
Result<std::string> published_checksum(http::Client& client, const std::string& url) {
  auto resp = TRY(client.get(url + ".sha1"));
  TRY_VOID(resp.error_for_status());
  return checksum_word(resp.body);
}

Result<std::string> published_sha1(http::Client& client, const std::string& url,
                                   const std::string& name) {
  auto resp = TRY(client.get(url + ".sha1"));
  if (resp.status == 404 || resp.status == 410)
    return LauncherError::other("no published checksum for " + name);
  TRY_VOID(resp.error_for_status());
  std::string hex = checksum_word(resp.body);
  // The word is already lower-cased, so upper-case digits in the published text pass; an empty
  // body fails on the length.
  bool ok = hex.size() == 40 && std::all_of(hex.begin(), hex.end(), [](char c) {
              return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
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
    // Compared in normal form, so "libs/a.jar" and "libs/./a.jar" are one target; the first entry
    // wins and a later one's URL and digest are ignored.
    if (!targets.insert(fs::path(lib.target).lexically_normal().string()).second) {
      ++duplicates;
      continue;
    }
    (lib.sha1 ? fetch : unchecked).push_back(&lib);
  }
  std::size_t done = 0;
  auto finished = [&] {
    ++done;
    if (on_done) on_done(done);
  };
  // Repeats count as done at once so that the total still reaches libraries.size(): with 10
  // entries and 2 repeats, on_done gets 1 and 2 here, then 3 to 10 as downloads finish.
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
