#pragma once
// Fabric and Quilt: one procedure over their metadata services, with the few differences in a
// table (Flavour).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "loader/loader.hpp"
#include "loader/maven.hpp"

namespace loader {

struct Flavour {
  std::string_view name;        // "fabric", "quilt": directory suffix and stage prefix
  std::string_view cache_file;  // in versions/<mc>-<name>/
  std::string_view api;         // "/v2", "/v3"
  std::string_view no_loader;   // the error when no loader version qualifies
  std::string_view main_class;  // when the profile names none
  std::string meta;             // the metadata service
  std::string default_repo;     // where libraries without a url come from
};

Flavour fabric_flavour(const Endpoints& e);
Flavour quilt_flavour(const Endpoints& e);

// One entry of the loader list: `stable` is read for Fabric only.
struct LoaderEntry {
  std::string version;
  bool stable = false;
};
// The first qualifying version: Fabric the first stable one, Quilt the first without "beta" or
// "pre" in it.
std::optional<std::string> choose_loader(const Flavour& f, const std::vector<LoaderEntry>& list);

// The main class of a launch profile's `mainClass`: a text, or an object's text under `client`,
// else the flavour's default.
std::string main_class_of(const Flavour& f, const json::Value& main_class);

// Whether a library report is due after `done` of `total` finished jobs (every second and the
// last).
inline bool fabric_report_due(std::size_t done, std::size_t total) {
  return done % 2 == 0 || done == total;
}

Result<LoaderProfile> install_fabric_like(const InstallContext& ctx, const Flavour& f);

}  // namespace loader

namespace loader::fabric {
Result<LoaderProfile> install_fabric(const InstallContext& ctx);
Result<MavenLocation> maven_coords_to_url(const Endpoints& e, std::string_view coords,
                                          const std::optional<std::string>& base);
}  // namespace loader::fabric

namespace loader::quilt {
Result<LoaderProfile> install_quilt(const InstallContext& ctx);
Result<MavenLocation> maven_coords_to_url(const Endpoints& e, std::string_view coords,
                                          const std::optional<std::string>& base);
}  // namespace loader::quilt
