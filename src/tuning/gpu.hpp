#pragma once
// Graphics adapter detection through the system's PCI listing.
#include <chrono>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/json_fields.hpp"

namespace tuning {

struct GpuInfo {
  std::string vendor = "Unknown";  // "NVIDIA", "AMD", "Intel" or "Unknown"
  std::string name;                // "<vendor> <device>" of the first display controller
  bool supports_mesh_shaders = false;
  json::Out to_json() const { return json::write(*this); }

  static auto json_fields() {
    return json::fields("struct GpuInfo", json::req("vendor", &GpuInfo::vendor),
                        json::req("name", &GpuInfo::name),
                        json::req("supports_mesh_shaders", &GpuInfo::supports_mesh_shaders));
  }
};

// The shell text that lists the display controllers.
inline constexpr std::string_view kGpuQuery = "lspci -mm | grep -i 'VGA\\|3D\\|Display'";
// The listing is given up after this long: a listing that hangs counts as no answer.
inline constexpr std::chrono::milliseconds kGpuQueryLimit{5000};

// The name from the listing's output: the vendor and device fields of its first line, trimmed of
// white space and joined by one blank; empty when the line has fewer than six quote-separated
// pieces.
std::string gpu_name_from_listing(std::string_view output);
// The vendor and mesh-shader support of a name.
GpuInfo classify_gpu(std::string name);

// Runs `sh -c kGpuQuery` (stdin on /dev/null, the child's environment inherited) and classifies
// the first line. Never fails: a missing tool, an exit status other than 0, no line or the time
// limit give the vendor "Unknown" and an empty name.
GpuInfo detect_gpu();

}  // namespace tuning
