#pragma once
// A set of download jobs of one installation stage. Jobs run while the owner waits for the next
// result, which comes in the order the jobs finish. Destroying the set abandons the jobs that are
// still running.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "platform/http/client.hpp"

namespace versions::install {

// One file to put in place with download_if_missing_or_bad_size.
struct DownloadJob {
  std::string url;
  std::filesystem::path path;
  std::string sha1;
  uint64_t size = 0;
};

class JobSet {
 public:
  explicit JobSet(http::Client& client);
  ~JobSet();
  JobSet(const JobSet&) = delete;
  JobSet& operator=(const JobSet&) = delete;

  // Starts the job; does not wait.
  void add(DownloadJob job);
  // Waits for the next job to finish and gives its result; none when the set holds no job.
  std::optional<Status> next();

 private:
  struct State;
  http::Client& client_;
  std::shared_ptr<State> state_;
};

}  // namespace versions::install
