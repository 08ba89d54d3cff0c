// install_modpack: the pack becomes a new instance; the instance store is locked only to create and
// save it, and the new instance stays reserved until its files are in.
#include "commands/commands.hpp"
#include "modpack/install.hpp"
#include "platform/events.hpp"

namespace commands {

Answer install_modpack(Ctx& c, InstallModpackArgs req) {
  auto progress = events::emit_modpack_progress(c.app);
  auto id = TRY(modpack::install_modpack(progress, req, *c.state.client, *c.state.paths,
                                         *c.state.instance_store, c.state.running_games));
  return json::Out(id);
}

}  // namespace commands
