// The play button: launch_instance takes a stored instance to a running game, and stop_instance
// ends it.
#include "commands/table.hpp"
#include "launch/game_process.hpp"
#include "launch/launch.hpp"

namespace commands {

// Hands over the stores themselves, with no lock taken here, so the launch code does its own
// locking. running_games goes in as the pointer, not dereferenced like the stores. A missing or
// null "server" arrives as none.
Status launch_instance(Ctx& c, std::string instance_id, std::optional<launch::JoinServer> server) {
  const AppState& st = c.state;
  return launch::launch_instance({*st.paths, *st.client, *st.endpoints, *st.instance_store,
                                  *st.account_store, *st.app_settings, st.running_games, c.app,
                                  std::move(instance_id), std::move(server)});
}

// Returns nothing, so the page gets null whether or not a game was running.
void stop_instance(Ctx& c, std::string instance_id) {
  launch::stop_game(c.state.running_games, instance_id);
}

std::span<const CommandDef> launch_commands() {
  static constexpr CommandDef rows[] = {
      command<&launch_instance>("launch_instance", kWorker, arg("instanceId"), opt("server")),
      command<&stop_instance>("stop_instance", kWorker, arg("instanceId")),
  };
  return rows;
}

}  // namespace commands
