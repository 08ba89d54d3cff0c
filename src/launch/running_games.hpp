#pragma once
// The games this launcher has started and not yet seen end, by instance id, and the places held
// for games about to start.
#include <memory>
#include <string>
#include <unordered_map>

namespace launch {

class GameProcess;

// Work that holds an instance's place before there is a game: a launch that prepares it, or a
// modpack install that fetches the instance's files. Read and written under the map's lock only.
struct Preparation {
  bool launch = true;           // a launch, which a Stop ends (a modpack install goes on)
  bool stop_requested = false;  // a Stop came while the launch prepared
};

// One instance's entry: its started game, or the preparation that holds the place until then.
struct GameSlot {
  std::shared_ptr<GameProcess> game;
  std::shared_ptr<Preparation> preparing;
};

using RunningGames = std::unordered_map<std::string, GameSlot>;

}  // namespace launch
