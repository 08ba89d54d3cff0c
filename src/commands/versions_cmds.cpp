// The version list.
#include "commands/table.hpp"

namespace commands {

Result<std::vector<versions::manifest::VersionEntry>> list_versions(Ctx& c,
                                                                    bool include_snapshots) {
  auto manifest = TRY(versions::manifest::fetch_manifest(*c.state.client, *c.state.endpoints));
  return versions::manifest::offered_versions(manifest, include_snapshots);
}

std::span<const CommandDef> versions_commands() {
  static constexpr CommandDef rows[] = {
      command<&list_versions>("list_versions", kWorker, arg("includeSnapshots")),
  };
  return rows;
}

}  // namespace commands
