/*
 * An InstanceStore owns its instances by value, and each of them may carry a ModpackRef, so
 * copying a store copies everything. The usual path is to load the store, find or create an
 * instance, change it and save the store. The Reader specialisations build these types from JSON,
 * while their to_json members write them.
 */
#pragma once
// Game instances and their store, instances.json.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/time.hpp"
#include "loader/kind.hpp"
#include "paths/paths.hpp"

struct ModpackRef {
  std::string project_id;
  std::string version_id;
  std::string version_number;
  std::string name;
  std::optional<std::string> icon_url;

  bool operator==(const ModpackRef&) const = default;
  json::Out to_json() const;
};

struct Instance {
  std::string id;
  std::string name;
  std::string version_id;
  Loader loader = Loader::Vanilla;
  uint32_t min_ram_mb = 0;
  uint32_t max_ram_mb = 0;
  UtcTime created_at;
  std::optional<UtcTime> last_played;
  std::optional<ModpackRef> modpack;
  // The same default as the fallback in Reader<Instance>; keep the two equal.
  bool pvp_boost_enabled = false;

  // Compares all fields, timestamps included, so two instances with the same id can still be
  // unequal.
  bool operator==(const Instance&) const = default;
  json::Out to_json() const;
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
  json::Out to_json() const;
};

namespace json {
// These specialisations must be visible wherever the types are read, or the general template would
// be used instead.
template <>
struct Reader<ModpackRef> {
  static Result<ModpackRef> read(const Value& v);
};
template <>
struct Reader<Instance> {
  static Result<Instance> read(const Value& v);
};
template <>
struct Reader<InstanceStore> {
  static Result<InstanceStore> read(const Value& v);
};
}  // namespace json
