// The self-update commands.
#include <thread>

#include "commands/commands.hpp"
#include "config/version.hpp"
#include "updater/apply.hpp"
#include "updater/check.hpp"

namespace commands {

Answer check_update(Ctx& c) {
  auto info = TRY(updater::check_update(*c.state.client, c.state.endpoints->pack_host,
                                        config::kVersion, updater::process_offers()));
  return info.to_json();
}

Answer apply_update(Ctx& c, std::string url) {
  auto target = TRY(updater::running_target());
  TRY_VOID(updater::apply_update(*c.app, *c.state.client, url, updater::process_offers(), target,
                                 updater::kMaxUpdateBytes));
  // The script waits for this process to end; the answer goes out first.
  std::thread(updater::delayed_exit).detach();
  return json::Out(nullptr);
}

}  // namespace commands
