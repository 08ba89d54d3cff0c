#pragma once
// Game instances and their store, instances.json.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/safe_path.hpp"
#include "core/time.hpp"
#include "instance/loader_kind.hpp"
#include "paths/paths.hpp"
#include "platform/fair_mutex.hpp"

struct ModpackRef {
  std::string project_id;
  std::string version_id;
  std::string version_number;
  std::string name;
  std::optional<std::string> icon_url;

  bool operator==(const ModpackRef&) const = default;
  json::Out to_json() const { return json::write(*this); }
  static auto json_fields() {
    return json::fields("struct ModpackRef", json::req("project_id", &ModpackRef::project_id),
                        json::req("version_id", &ModpackRef::version_id),
                        json::req("version_number", &ModpackRef::version_number),
                        json::req("name", &ModpackRef::name),
                        json::opt("icon_url", &ModpackRef::icon_url));
  }
};

struct Instance {
  // Also the name of the instance's folder: every id the store makes is one plain component, and
  // a stored one that is not names no folder (InstanceNotFound wherever a folder is needed).
  safe::Parsed<safe::PlainName> id;
  std::string name;
  // Stored as given; it names the game version's folder when the instance is launched.
  safe::Parsed<safe::PlainName> version_id;
  Loader loader = Loader::Vanilla;
  uint32_t min_ram_mb = 0;
  uint32_t max_ram_mb = 0;
  UtcTime created_at;
  std::optional<UtcTime> last_played;
  std::optional<ModpackRef> modpack;
  // The same default as the fallback in Reader<Instance>; keep the two equal.
  bool pvp_boost_enabled = false;

  bool operator==(const Instance&) const = default;
  json::Out to_json() const { return json::write(*this); }
  // The folder name, or InstanceNotFound with the id.
  Result<safe::PlainName> folder() const { return id.require(LauncherError::instance_not_found); }
  static auto json_fields() {
    return json::fields(
        "struct Instance", json::req("id", &Instance::id), json::req("name", &Instance::name),
        json::req("version_id", &Instance::version_id), json::req("loader", &Instance::loader),
        json::req("min_ram_mb", &Instance::min_ram_mb),
        json::req("max_ram_mb", &Instance::max_ram_mb),
        json::req("created_at", &Instance::created_at),
        json::opt("last_played", &Instance::last_played), json::opt("modpack", &Instance::modpack),
        json::def("pvp_boost_enabled", &Instance::pvp_boost_enabled, false));
  }
};

struct InstanceStore {
  std::vector<Instance> instances;

  static Result<InstanceStore> load(const Paths& paths);
  Status save(const Paths& paths) const;

  const Instance* get(std::string_view id) const;
  Instance* get_mut(std::string_view id);
  // Appends a new vanilla instance with a fresh id and the current time; memory as given.
  Instance& create(std::string name, std::string version_id, uint32_t min_ram_mb,
                   uint32_t max_ram_mb);
  json::Out to_json() const { return json::write(*this); }
  static auto json_fields() {
    return json::fields("struct InstanceStore", json::req("instances", &InstanceStore::instances));
  }
};

// The one rule for changing a stored instance: under the store's lock, the first instance with
// the id is changed and instances.json is written back before the lock is released.
// InstanceNotFound when no instance has the id (nothing is written then).
Status edit_instance(platform::FairMutex<InstanceStore>& store, const Paths& paths,
                     std::string_view id, const std::function<void(Instance&)>& change);

// A copy of the first instance with the id, taken under the store's lock; InstanceNotFound when
// there is none.
Result<Instance> copy_instance(platform::FairMutex<InstanceStore>& store, std::string_view id);
