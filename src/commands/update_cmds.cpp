// The self-update commands.
#include <thread>

#include "commands/table.hpp"
#include "config/version.hpp"
#include "updater/apply.hpp"
#include "updater/check.hpp"

namespace commands {

Result<updater::UpdateInfo> check_update(Ctx& c) {
  return updater::check_update(*c.state.client, c.state.endpoints->pack_host, config::kVersion,
                               updater::process_offers());
}

Status apply_update(Ctx& c, std::string url) {
  auto target = TRY(updater::running_target());
  TRY_VOID(updater::apply_update(*c.app, *c.state.client, url, updater::process_offers(), target,
                                 updater::kMaxUpdateBytes));
  // The script waits for this process to end; the answer goes out first.
  std::thread(updater::delayed_exit).detach();
  return {};
}

std::span<const CommandDef> update_commands() {
  static constexpr CommandDef rows[] = {
      command<&check_update>("check_update", kWorker),
      command<&apply_update>("apply_update", kWorker, arg("url")),
  };
  return rows;
}

}  // namespace commands
