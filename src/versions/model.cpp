#include "versions/model.hpp"

namespace versions {

Result<AssetObject> AssetObject::from_value(json::Value v) {
  json::clear_positions(v);
  return json::read<AssetObject>(v);
}

Result<VersionMeta> read_version_meta(std::string_view bytes) {
  return json::from_document<VersionMeta>(bytes);
}

Result<AssetIndex> read_asset_index(std::string_view bytes) {
  auto index = TRY(json::from_document<AssetIndex>(bytes));
  // The entries are converted later, one at a time, and their errors carry no position.
  for (auto& [name, value] : index.objects) json::clear_positions(value);
  return index;
}

}  // namespace versions
