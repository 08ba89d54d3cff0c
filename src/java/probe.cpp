#include "java/probe.hpp"

#include <unistd.h>
#include <cstdlib>

#include <future>
#include <map>
#include <mutex>
#include <string>

#include "launch/utf8.hpp"
#include "platform/child.hpp"

namespace java {
namespace {

// Decimal digits with an optional leading plus sign, within 32 bits.
std::optional<uint32_t> parse_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

std::mutex g_source_mu;
CandidateSource g_source;

}  // namespace

std::optional<uint32_t> parse_version_output(std::string_view err, std::string_view out) {
  std::string text = launch::lossy_utf8(err) + launch::lossy_utf8(out);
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
      return parse_u32(second.substr(0, second.find('.')));
    }
    return parse_u32(first);
  }
  return std::nullopt;
}

ProbeResult probe(const std::filesystem::path& exe) {
  platform::SpawnSpec spec;
  spec.program = exe;
  spec.args = {"-version"};
  spec.stdin_null = true;
  auto captured = platform::run_captured(spec);
  if (!captured) return {};
  auto major = parse_version_output(captured->err, captured->out);
  if (!major) return {};
  return {true, *major};
}

std::vector<std::filesystem::path> system_candidates(const char* java_home,
                                                     const std::filesystem::path& jvm_dir) {
  std::vector<std::filesystem::path> out;
  if (java_home && launch::is_valid_utf8(java_home))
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

// The file a candidate runs: a bare name as the search path resolves it, links followed. Two
// candidates with the same file give the same probe result, so it is run once.
std::string executable_identity(const std::filesystem::path& exe) {
  std::error_code ec;
  std::filesystem::path file = exe;
  if (exe.native().find('/') == std::string::npos) {
    const char* path_env = std::getenv("PATH");
    std::string_view dirs = path_env ? path_env : "";
    file.clear();
    while (!dirs.empty() && file.empty()) {
      size_t colon = dirs.find(':');
      std::filesystem::path dir(std::string(dirs.substr(0, colon)));
      dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
      auto p = (dir.empty() ? std::filesystem::path(".") : dir) / exe;
      if (::access(p.c_str(), X_OK) == 0) file = p;
    }
    if (file.empty()) return exe.native();
  }
  auto canonical = std::filesystem::canonical(file, ec);
  return ec ? exe.native() : canonical.native();
}

}  // namespace

std::optional<JavaChoice> find_compatible(uint32_t required,
                                          const std::vector<std::filesystem::path>& list) {
  // Each probe starts a JVM: run one per distinct executable, all at once, and decide in list
  // order afterwards.
  std::map<std::string, std::shared_future<ProbeResult>> by_file;
  std::vector<std::shared_future<ProbeResult>> probes;
  probes.reserve(list.size());
  for (const auto& exe : list) {
    auto [it, fresh] = by_file.try_emplace(executable_identity(exe));
    if (fresh) it->second = std::async(std::launch::async, [exe] { return probe(exe); }).share();
    probes.push_back(it->second);
  }
  std::optional<JavaChoice> best;
  for (size_t i = 0; i < list.size(); ++i) {
    ProbeResult r = probes[i].get();
    if (!r.ok || r.major < required) continue;
    if (!best || r.major < best->major) best = JavaChoice{list[i], r.major};
  }
  return best;
}

std::optional<JavaChoice> find_compatible(uint32_t required) {
  return find_compatible(required, candidates());
}

}  // namespace java
