#pragma once
// Asking a Java executable for its major version, and choosing among the installed ones.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace java {

struct ProbeResult {
  bool ok = false;
  uint32_t major = 0;  // meaningful only when ok
};

// A chosen runtime: its executable and major version.
struct JavaChoice {
  std::filesystem::path path;
  uint32_t major = 0;
};

// The major version in the output of "java -version": standard error first, then standard output;
// the first line that contains "version" decides ("21.0.2" → 21, "1.8.0_402" → 8).
std::optional<uint32_t> parse_version_output(std::string_view err, std::string_view out);

// Runs `exe -version` with standard input closed and reads both outputs. A probe that has not
// finished after the probe time limit (kProbeTimeout) is killed and counts as no answer.
ProbeResult probe(const std::filesystem::path& exe);
inline constexpr std::chrono::milliseconds kProbeTimeout{15'000};
// For tests: another time limit for the probes (none: kProbeTimeout).
void set_probe_timeout(std::optional<std::chrono::milliseconds> limit);

// probe(), answered from memory when the same file answered before in this process. The file is
// the one the run would start (a bare name looked up on the search path, links followed); it
// counts as the same while its device, inode, size, modification and change times are. Kept are
// only successful probes of files that are not "#!" scripts and had not changed for
// kProbeCacheSettleSeconds when their probe began.
ProbeResult probe_cached(const std::filesystem::path& exe);
inline constexpr int kProbeCacheSettleSeconds = 2;

// The candidates in order: $JAVA_HOME/bin/java (when set and valid UTF-8), the bare "java" of the
// search path, then <jvm_dir>/<entry>/bin/java for every entry as the listing gives it.
std::vector<std::filesystem::path> system_candidates(const char* java_home,
                                                     const std::filesystem::path& jvm_dir);

// Where find_compatible looks. The default reads JAVA_HOME and lists /usr/lib/jvm; tests replace
// it.
using CandidateSource = std::function<std::vector<std::filesystem::path>()>;
void set_candidate_source(CandidateSource source);  // an empty function restores the default
std::vector<std::filesystem::path> candidates();

// Of the candidates whose probe succeeds with a major version of at least `required`, the one
// with the lowest major version; the first one wins a tie. The probes (probe_cached) run side by
// side.
std::optional<JavaChoice> find_compatible(uint32_t required,
                                          const std::vector<std::filesystem::path>& candidates);
std::optional<JavaChoice> find_compatible(uint32_t required);

}  // namespace java
