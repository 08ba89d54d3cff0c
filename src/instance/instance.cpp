/*
 * Turns instances and their store into JSON and back, and keeps the store in instances.json under
 * the root path. Loading goes through the Readers and saving through to_json, so the key names on
 * both sides must stay the same. Lookups and create work on the vector in memory; a change reaches
 * the file only through save.
 */
#include "instance/instance.hpp"

#include "core/uuid.hpp"
#include "paths/store_file.hpp"

namespace {
json::Out opt_text(const std::optional<std::string>& s) {
  return s ? json::Out(*s) : json::Out(nullptr);
}
}  // namespace

json::Out ModpackRef::to_json() const {
  json::Out o = json::Out::object();
  o["project_id"] = project_id;
  o["version_id"] = version_id;
  o["version_number"] = version_number;
  o["name"] = name;
  o["icon_url"] = opt_text(icon_url);
  return o;
}

json::Out Instance::to_json() const {
  json::Out o = json::Out::object();
  o["id"] = id;
  o["name"] = name;
  o["version_id"] = version_id;
  o["loader"] = loader_name(loader);
  o["min_ram_mb"] = min_ram_mb;
  o["max_ram_mb"] = max_ram_mb;
  o["created_at"] = created_at.to_rfc3339();
  o["last_played"] = last_played ? json::Out(last_played->to_rfc3339()) : json::Out(nullptr);
  o["modpack"] = modpack ? modpack->to_json() : json::Out(nullptr);
  o["pvp_boost_enabled"] = pvp_boost_enabled;
  return o;
}

json::Out InstanceStore::to_json() const {
  json::Out list = json::Out::array();
  for (const auto& i : instances) list.push_back(i.to_json());
  json::Out o = json::Out::object();
  o["instances"] = std::move(list);
  return o;
}

namespace json {

Result<ModpackRef> Reader<ModpackRef>::read(const Value& v) {
  ModpackRef m;
  // The last argument equals the number of fields read below, here 5, as it does in the other two
  // readers; keep it in step when adding a field.
  Record r(v, "struct ModpackRef", 5);
  r.req("project_id", m.project_id)
      .req("version_id", m.version_id)
      .req("version_number", m.version_number)
      .req("name", m.name)
      .opt("icon_url", m.icon_url);
  // The chained reads are not checked one by one, so this is the only place where a failure leaves
  // the function.
  TRY_VOID(r.done());
  return m;
}

Result<Instance> Reader<Instance>::read(const Value& v) {
  Instance i;
  Record r(v, "struct Instance", 10);
  // pvp_boost_enabled is read with a fallback of false instead of as a required field, so its
  // absence does not count as an error.
  r.req("id", i.id)
      .req("name", i.name)
      .req("version_id", i.version_id)
      .req("loader", i.loader)
      .req("min_ram_mb", i.min_ram_mb)
      .req("max_ram_mb", i.max_ram_mb)
      .req("created_at", i.created_at)
      .opt("last_played", i.last_played)
      .opt("modpack", i.modpack)
      .def("pvp_boost_enabled", i.pvp_boost_enabled, false);
  TRY_VOID(r.done());
  return i;
}

Result<InstanceStore> Reader<InstanceStore>::read(const Value& v) {
  InstanceStore s;
  Record r(v, "struct InstanceStore", 1);
  r.req("instances", s.instances);
  TRY_VOID(r.done());
  return s;
}

}  // namespace json

Result<InstanceStore> InstanceStore::load(const Paths& paths) {
  // The empty store is passed along as the fallback value.
  return store_file::load<InstanceStore>(paths.root() / "instances.json", InstanceStore{});
}

Status InstanceStore::save(const Paths& paths) const {
  return store_file::save(paths.root() / "instances.json", to_json());
}

// Compares ids one after the other and gives null when none matches. The pointer leads into the
// vector, so adding an instance can leave it dangling.
const Instance* InstanceStore::get(std::string_view id) const {
  for (const auto& i : instances)
    if (i.id == id) return &i;
  return nullptr;
}

// Edits through this pointer change the store itself, but last only once save is called. As with
// get, don't hold it across create.
Instance* InstanceStore::get_mut(std::string_view id) {
  for (auto& i : instances)
    if (i.id == id) return &i;
  return nullptr;
}

Instance& InstanceStore::create(std::string name, std::string version_id, uint32_t min_ram_mb,
                                uint32_t max_ram_mb) {
  Instance i;
  i.id = uuid::v4();
  i.name = std::move(name);
  i.version_id = std::move(version_id);
  i.loader = Loader::Vanilla;
  i.min_ram_mb = min_ram_mb;
  i.max_ram_mb = max_ram_mb;
  i.created_at = UtcTime::now();
  // last_played and modpack are left empty. The new instance is not on disk yet, and the reference
  // returned may dangle after the next create.
  instances.push_back(std::move(i));
  return instances.back();
}
