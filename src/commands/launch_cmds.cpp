// The play button: launch_instance takes a stored instance to a running game, and stop_instance
// ends it.
#include "commands/commands.hpp"
#include "launch/game_process.hpp"
#include "launch/launch.hpp"

namespace commands {

Answer launch_instance(Ctx& c, std::string instance_id, std::optional<launch::JoinServer> server) {
  const AppState& st = c.state;
  TRY_VOID(launch::launch_instance({*st.paths, *st.client, *st.endpoints, *st.instance_store,
                                    *st.account_store, *st.app_settings, st.running_games, c.app,
                                    std::move(instance_id), std::move(server)}));
  return json::Out(nullptr);
}

Answer stop_instance(Ctx& c, std::string instance_id) {
  launch::stop_game(c.state.running_games, instance_id);
  return json::Out(nullptr);
}

}  // namespace commands
