// The version list.
#include "commands/commands.hpp"
#include "versions/manifest.hpp"

namespace commands {

Answer list_versions(Ctx& c, bool include_snapshots) {
  // The manifest is requested on every call, and a failed fetch is the answer. If no version is
  // offered, the result is [].
  auto manifest = TRY(versions::manifest::fetch_manifest(*c.state.client, *c.state.endpoints));
  json::Out out = json::Out::array();
  for (const auto& e : versions::manifest::offered_versions(manifest, include_snapshots))
    out.push_back(e.to_json());
  return out;
}

}  // namespace commands
