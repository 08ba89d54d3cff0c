#pragma once
// The tuning commands that change several things in one step: the ultra boost and its revert,
// the mega boost and the PvP boost with its record. Each runs its steps in a fixed order; which
// failures end it and which are dropped is said with each one.
#include <string>

#include "config/endpoints.hpp"
#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/result.hpp"
#include "instance/instance.hpp"
#include "paths/paths.hpp"
#include "platform/events.hpp"
#include "platform/fair_mutex.hpp"
#include "platform/http/client.hpp"
#include "settings/settings.hpp"
#include "tuning/fps_boost.hpp"
#include "tuning/gpu.hpp"
#include "tuning/pvp.hpp"
#include "tuning/ultra.hpp"

namespace tuning {

struct MegaBoostResult {
  GpuInfo gpu;
  FpsBoostResult fps_mods;
  bool nvidium_installed = false;
  UltraBoostResult ultra_boost;

  static auto json_fields() {
    return json::fields("struct MegaBoostResult", json::req("gpu", &MegaBoostResult::gpu),
                        json::req("fps_mods", &MegaBoostResult::fps_mods),
                        json::req("nvidium_installed", &MegaBoostResult::nvidium_installed),
                        json::req("ultra_boost", &MegaBoostResult::ultra_boost));
  }
};

// Where the boosts write: the instance folders and the settings.
struct BoostTarget {
  const Paths& paths;
  platform::FairMutex<AppSettings>& settings;
};

// The id (one plain path component, else InstanceNotFound) gets the ultra boost's option files;
// their failure ends it. Then the PvP boost switches its mods off and aikar_flags is switched
// off, both of whose failures are dropped. No stored instance is needed.
Result<UltraBoostResult> run_ultra_boost(const BoostTarget& t,
                                         const safe::Parsed<safe::PlainName>& id);

// The other way and in the opposite order: the PvP boost's mods back on and aikar_flags off
// (failures dropped), then the option files back to the game's defaults (failure answered).
Result<RevertResult> run_ultra_revert(const BoostTarget& t,
                                      const safe::Parsed<safe::PlainName>& id);

// Everything at once for a stored instance: the adapter, the FPS mods of its loader (Nvidium
// first for Fabric and Quilt on an adapter with mesh shaders, its settings file when it was
// installed), then the ultra boost's steps. Fails for an unknown id, for an instance without a
// mod loader (after the adapter detection) and when the ultra boost's option files fail.
struct MegaBoostInput {
  BoostTarget target;
  platform::FairMutex<InstanceStore>& instances;
  http::Client& client;
  const Endpoints& endpoints;
  const events::ProgressFn& progress;  // install:progress of the FPS mods
};
Result<MegaBoostResult> run_mega_boost(const MegaBoostInput& in, const std::string& id);

// The PvP boost of an id (one plain path component, else InstanceNotFound); a stored instance
// with the id records it in pvp_boost_enabled, whose save failure is answered.
Result<PvpBoostResult> run_pvp_boost(const Paths& paths, platform::FairMutex<InstanceStore>& store,
                                     const safe::Parsed<safe::PlainName>& id, bool enable);

}  // namespace tuning
