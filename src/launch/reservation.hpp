#pragma once
// An instance's place in the running games, held while a launch prepares the game.
#include <memory>
#include <string>

#include "core/result.hpp"
#include "launch/running_games.hpp"
#include "platform/fair_mutex.hpp"

namespace launch {

// Holds the instance's place in running_games while the launch prepares the game, so a second
// launch of the same instance is refused; given up again when the launch fails before the start.
class Reservation {
 public:
  Reservation(platform::Shared<RunningGames> games, std::string id)
      : games_(std::move(games)), id_(std::move(id)) {}
  ~Reservation();
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;

  // "instance already running: <id>" when the instance has a game or a launch under way.
  Status take();
  // The started game takes the place; the reservation no longer gives it up.
  void register_game(std::shared_ptr<GameProcess> game);

 private:
  platform::Shared<RunningGames> games_;
  std::string id_;
  bool held_ = false;
};

}  // namespace launch
