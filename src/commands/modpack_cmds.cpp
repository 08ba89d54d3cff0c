// install_modpack: the pack becomes a new instance while the instance store stays locked.
#include "commands/commands.hpp"
#include "modpack/install.hpp"

namespace commands {

Answer install_modpack(Ctx& c, InstallModpackArgs req) {
  auto progress = emit_modpack_progress(c.app);
  auto store = c.state.instance_store->lock();
  auto id = TRY(modpack::install_modpack(progress, req, *c.state.client, *c.state.paths, *store));
  return json::Out(id);
}

}  // namespace commands
