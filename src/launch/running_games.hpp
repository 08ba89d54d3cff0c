#pragma once
// The games this launcher has started and not yet seen end, by instance id.
#include <memory>
#include <string>
#include <unordered_map>

namespace launch {

class GameProcess;
using RunningGames = std::unordered_map<std::string, std::shared_ptr<GameProcess>>;

}  // namespace launch
