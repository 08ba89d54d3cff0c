// Verified single-file downloads, through the download engine.
#include "core/sha1.hpp"
#include "platform/download_engine.hpp"
#include "versions/install.hpp"

namespace fs = std::filesystem;

namespace versions::install {

std::string sha1_hex(std::string_view bytes) {
  // The leading :: picks the global function; without it the call would find this one and recurse.
  return ::sha1_hex(bytes);
}

fs::path part_path(const fs::path& target) {
  return platform::part_path(target);
}

Status download_with_sha1(http::Client& client, const std::string& url, const fs::path& target,
                          const std::string& sha1) {
  platform::DownloadJob job;
  job.url = url;
  job.target = target;
  job.sha1 = sha1;
  // The caller gives no size, so the SHA-1 is the only thing a file already there can be judged
  // by.
  job.reuse = platform::Reuse::Sha1;
  return platform::download(client, std::move(job));
}

Status download_if_missing_or_bad_size(http::Client& client, const std::string& url,
                                       const fs::path& target, uint64_t size,
                                       const std::string& sha1) {
  platform::DownloadJob job;
  job.url = url;
  job.target = target;
  job.size = size;
  job.sha1 = sha1;
  // With a size at hand, a file already there can be kept on its length alone, which saves hashing
  // it.
  job.reuse = platform::Reuse::SizeOrSha1;
  return platform::download(client, std::move(job));
}

}  // namespace versions::install
