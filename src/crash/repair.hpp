#pragma once
// The repairs behind the crash dialog's buttons that need more than a rename: fetching a mod from
// Modrinth, and raising an instance's memory limit. (Switching a crashing mod off is
// mods::set_enabled.)
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "config/endpoints.hpp"
#include "core/result.hpp"
#include "instance/instance.hpp"
#include "paths/paths.hpp"
#include "platform/http/client.hpp"

namespace crash {

// Installs the primary file of the version that Modrinth lists first for `mod_id`, the
// instance's loader (vanilla asks for Fabric) and its game version, with its SHA-1 checked and
// its origin recorded (which switches the project's other files off). False when the service
// lists nothing; "no files" when that version has no primary file (nothing fetched then). The
// project's title and icon are asked for too; without them the origin has none.
Result<bool> install_from_modrinth(http::Client& client, const Endpoints& endpoints,
                                   const Paths& paths, const Instance& instance,
                                   std::string_view mod_id);

// The new maximum memory: the requested value, but never below the instance's minimum.
inline uint32_t raised_max_ram(const Instance& instance, uint32_t new_max_ram_mb) {
  return new_max_ram_mb > instance.min_ram_mb ? new_max_ram_mb : instance.min_ram_mb;
}

}  // namespace crash
