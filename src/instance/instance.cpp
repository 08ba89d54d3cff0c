/*
 * Keeps the instance list in memory and in instances.json. Lookups scan by id and return pointers
 * into the vector, while create only appends, so the new entry reaches the disk with a separate
 * save. edit_instance and copy_instance wrap the lookups in the store's lock.
 */
#include "instance/instance.hpp"

#include "core/uuid.hpp"
#include "paths/store_file.hpp"

Result<InstanceStore> InstanceStore::load(const Paths& paths) {
  return store_file::load<InstanceStore>(paths.root() / "instances.json", InstanceStore{});
}

Status InstanceStore::save(const Paths& paths) const {
  return store_file::save(paths.root() / "instances.json", to_json());
}

const Instance* InstanceStore::get(std::string_view id) const {
  for (const auto& i : instances)
    if (i.id.text() == id) return &i;
  return nullptr;
}

// The pointer lies inside the vector, so a later create may reallocate and leave it dangling.
Instance* InstanceStore::get_mut(std::string_view id) {
  for (auto& i : instances)
    if (i.id.text() == id) return &i;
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
  instances.push_back(std::move(i));
  return instances.back();
}

Status edit_instance(platform::FairMutex<InstanceStore>& store, const Paths& paths,
                     std::string_view id, const std::function<void(Instance&)>& change) {
  auto guard = store.lock();
  Instance* inst = guard->get_mut(id);
  if (!inst) return LauncherError::instance_not_found(std::string(id));
  // The callback returns nothing, so the status below reports the save alone.
  change(*inst);
  return guard->save(paths);
}

Result<Instance> copy_instance(platform::FairMutex<InstanceStore>& store, std::string_view id) {
  auto guard = store.lock();
  const Instance* inst = guard->get(id);
  if (!inst) return LauncherError::instance_not_found(std::string(id));
  // Copied while guard still holds the lock, because the pointer is not protected after its
  // release.
  return *inst;
}
