#include "java/probe.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <string>

#include "core/fd.hpp"
#include "core/text.hpp"
#include "platform/child.hpp"

namespace java {
namespace {

std::mutex g_source_mu;
CandidateSource g_source;

}  // namespace

std::optional<uint32_t> parse_version_output(std::string_view err, std::string_view out) {
  std::string text = text::lossy_utf8(err) + text::lossy_utf8(out);
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find("version") == std::string_view::npos) continue;
    size_t q = line.find('"');
    if (q == std::string_view::npos) return std::nullopt;
    std::string_view quoted = line.substr(q + 1);
    quoted = quoted.substr(0, quoted.find('"'));
    std::string_view first = quoted.substr(0, quoted.find('.'));
    if (first == "1") {
      size_t dot = quoted.find('.');
      if (dot == std::string_view::npos) return std::nullopt;
      std::string_view second = quoted.substr(dot + 1);
      return text::parse_u32(second.substr(0, second.find('.')));
    }
    return text::parse_u32(first);
  }
  return std::nullopt;
}

namespace {
std::atomic<long long> g_probe_timeout_ms{kProbeTimeout.count()};
}  // namespace

void set_probe_timeout(std::optional<std::chrono::milliseconds> limit) {
  g_probe_timeout_ms = limit.value_or(kProbeTimeout).count();
}

ProbeResult probe(const std::filesystem::path& exe) {
  platform::SpawnSpec spec;
  spec.program = exe;
  spec.args = {"-version"};
  spec.stdin_null = true;
  // A JVM that hangs (a broken install, a wrapper waiting for input) must not hold the launch.
  auto captured =
      platform::run_captured(spec, std::chrono::milliseconds(g_probe_timeout_ms.load()));
  if (!captured) return {};
  auto major = parse_version_output(captured->err, captured->out);
  if (!major) return {};
  return {true, *major};
}

std::vector<std::filesystem::path> system_candidates(const char* java_home,
                                                     const std::filesystem::path& jvm_dir) {
  std::vector<std::filesystem::path> out;
  if (java_home && text::is_valid_utf8(java_home))
    out.push_back(std::filesystem::path(java_home) / "bin/java");
  out.emplace_back("java");
  std::error_code ec;
  std::filesystem::directory_iterator it(jvm_dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) out.push_back(it->path() / "bin/java");
  return out;
}

void set_candidate_source(CandidateSource source) {
  std::lock_guard lk(g_source_mu);
  g_source = std::move(source);
}

std::vector<std::filesystem::path> candidates() {
  CandidateSource source;
  {
    std::lock_guard lk(g_source_mu);
    source = g_source;
  }
  if (source) return source();
  return system_candidates(std::getenv("JAVA_HOME"), "/usr/lib/jvm");
}

namespace {

// What identifies an executable's file: after a change, a replacement or a removal it differs.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
  auto operator<=>(const FileId&) const = default;
};

// The file a candidate runs, as the start of the probe finds it: a bare name is looked up on the
// search path like posix_spawnp does (the first regular, executable file), links are followed.
std::optional<std::filesystem::path> resolved_file(const std::filesystem::path& exe) {
  if (exe.native().find('/') != std::string::npos) return exe;
  const char* path_env = std::getenv("PATH");
  if (!path_env) return std::nullopt;
  std::string_view dirs = path_env;
  while (true) {
    size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    auto p = std::filesystem::path(dir.empty() ? "." : dir) / exe;
    struct stat st;
    if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0)
      return p;
    if (colon == std::string_view::npos) return std::nullopt;
    dirs.remove_prefix(colon + 1);
  }
}

// A regular file as it is now; `script` when it starts with "#!".
struct FileState {
  FileId id;
  bool script = false;
};

std::optional<FileState> file_state(const std::filesystem::path& file) {
  fsx::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return std::nullopt;
  struct stat st;
  char head[2] = {};
  bool regular = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
  bool script =
      regular && ::pread(fd.get(), head, sizeof head, 0) == 2 && head[0] == '#' && head[1] == '!';
  fd.reset();
  if (!regular) return std::nullopt;
  return FileState{{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                    st.st_ctim.tv_sec, st.st_ctim.tv_nsec},
                   script};
}

// Successful probes by file, for the life of the process. Scripts are not kept: one (a version
// manager's shim, say) can answer differently without changing itself. Neither is a file that
// changed too recently: a second change within the file system's timestamp granularity could
// leave its identity as it was.
std::mutex g_cache_mu;
std::map<FileId, uint32_t> g_cache;

bool settled(const FileId& id, const struct timespec& now) {
  auto ns = [](int64_t s, int64_t n) { return static_cast<__int128>(s) * 1'000'000'000 + n; };
  auto age = ns(now.tv_sec, now.tv_nsec) - ns(id.ctime_s, id.ctime_ns);
  return age >= static_cast<__int128>(kProbeCacheSettleSeconds) * 1'000'000'000;
}

std::optional<uint32_t> cached(const FileId& id) {
  std::lock_guard lk(g_cache_mu);
  auto it = g_cache.find(id);
  if (it == g_cache.end()) return std::nullopt;
  return it->second;
}

// Probes `exe` and keeps the result when it succeeded and the file, as seen at `seen`, was settled
// and stayed the same throughout.
ProbeResult probe_and_keep(const std::filesystem::path& exe, const std::filesystem::path& file,
                           const FileId& id, const struct timespec& seen) {
  ProbeResult r = probe(exe);
  if (!r.ok || !settled(id, seen)) return r;
  auto after = file_state(file);
  if (after && after->id == id) {
    std::lock_guard lk(g_cache_mu);
    g_cache[id] = r.major;
  }
  return r;
}

// True when `exe`, a path, names nothing that can be started: nothing there, or no regular file.
// Its probe fails without running anything.
bool cannot_start(const std::filesystem::path& exe) {
  if (exe.native().find('/') == std::string::npos) return false;  // searched when it runs
  struct stat st;
  if (::stat(exe.c_str(), &st) == 0) return !S_ISREG(st.st_mode);
  return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
}

// One candidate: its file, that file's state, and its result when that is known already.
struct Lookup {
  std::optional<std::filesystem::path> file;
  std::optional<FileState> state;
  struct timespec seen = {};  // taken just before the file was looked at
  std::optional<ProbeResult> known;
};

Lookup look_up(const std::filesystem::path& exe) {
  Lookup l;
  if (cannot_start(exe)) {
    l.known = ProbeResult{};
    return l;
  }
  l.file = resolved_file(exe);
  ::clock_gettime(CLOCK_REALTIME, &l.seen);
  if (l.file) l.state = file_state(*l.file);
  if (l.state && !l.state->script)
    if (auto major = cached(l.state->id)) l.known = ProbeResult{true, *major};
  return l;
}

ProbeResult run_lookup(const std::filesystem::path& exe, const Lookup& l) {
  if (l.known) return *l.known;
  if (l.state && !l.state->script) return probe_and_keep(exe, *l.file, l.state->id, l.seen);
  return probe(exe);
}

}  // namespace

ProbeResult probe_cached(const std::filesystem::path& exe) {
  return run_lookup(exe, look_up(exe));
}

std::optional<JavaChoice> find_compatible(uint32_t required,
                                          const std::vector<std::filesystem::path>& list) {
  // Each probe starts a JVM: run one per distinct executable whose result is not known yet, all
  // at once, and decide in list order afterwards. Candidates that run the same file share one.
  struct Answer {
    std::optional<ProbeResult> known;
    std::shared_future<ProbeResult> pending;
  };
  std::map<FileId, std::shared_future<ProbeResult>> by_file;
  std::map<std::string, std::shared_future<ProbeResult>> by_path;  // file not looked at
  std::vector<Answer> answers;
  answers.reserve(list.size());
  for (const auto& exe : list) {
    Lookup l = look_up(exe);
    if (l.known) {
      answers.push_back({l.known, {}});
      continue;
    }
    auto& slot = l.state ? by_file[l.state->id] : by_path[exe.native()];
    if (!slot.valid())
      slot = std::async(std::launch::async, [exe, l] { return run_lookup(exe, l); }).share();
    answers.push_back({std::nullopt, slot});
  }
  std::optional<JavaChoice> best;
  for (size_t i = 0; i < list.size(); ++i) {
    ProbeResult r = answers[i].known ? *answers[i].known : answers[i].pending.get();
    if (!r.ok || r.major < required) continue;
    if (!best || r.major < best->major) best = JavaChoice{list[i], r.major};
  }
  return best;
}

std::optional<JavaChoice> find_compatible(uint32_t required) {
  return find_compatible(required, candidates());
}

}  // namespace java
