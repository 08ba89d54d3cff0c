/*
 * Describes the graphics adapter in three stages: a shell query, the cutting of vendor and device
 * out of its first line, and a keyword match on the resulting name. A failure in the first two
 * stages becomes an empty name, which matches no keyword and so keeps the defaults of GpuInfo.
 */
#include "tuning/gpu.hpp"

#include <sys/wait.h>

#include <vector>

#include "core/text.hpp"
#include "platform/child.hpp"

namespace tuning {
namespace {

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

}  // namespace

std::string gpu_name_from_listing(std::string_view output) {
  std::string decoded = text::lossy_utf8(output);
  std::string_view line = decoded;
  if (line.empty()) return {};
  size_t lf = line.find('\n');
  if (lf != std::string_view::npos) {
    line = line.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    size_t q = line.find('"', start);
    pieces.push_back(line.substr(start, q == std::string_view::npos ? line.npos : q - start));
    if (q == std::string_view::npos) break;
    start = q + 1;
  }
  if (pieces.size() < 6) return {};
  return std::string(text::trim(pieces[3])) + " " + std::string(text::trim(pieces[5]));
}

GpuInfo classify_gpu(std::string name) {
  GpuInfo g;
  std::string up = text::to_upper(name);
  // The first matching branch wins. "GeForce GTX 1080" becomes NVIDIA without mesh shaders, since
  // only "RTX" sets that flag.
  if (contains(up, "NVIDIA") || contains(up, "GEFORCE") || contains(up, "RTX") ||
      contains(up, "GTX")) {
    g.vendor = "NVIDIA";
    g.supports_mesh_shaders = contains(up, "RTX");
  } else if (contains(up, "AMD") || contains(up, "RADEON")) {
    g.vendor = "AMD";
  } else if (contains(up, "INTEL")) {
    g.vendor = "Intel";
  }
  g.name = std::move(name);
  return g;
}

GpuInfo detect_gpu() {
  platform::SpawnSpec spec;
  spec.program = "sh";
  spec.args = {"-c", std::string(kGpuQuery)};
  spec.stdin_null = true;
  auto run = platform::run_captured(spec, kGpuQueryLimit);
  std::string name;
  // A shell pipeline ends with the status of its last command, here grep, so a listing without a
  // display controller gives 1 and leaves the name empty.
  if (run && WIFEXITED(run->wait_status) && WEXITSTATUS(run->wait_status) == 0)
    name = gpu_name_from_listing(run->out);
  return classify_gpu(std::move(name));
}

}  // namespace tuning
