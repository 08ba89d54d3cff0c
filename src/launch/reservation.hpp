#pragma once
// An instance's place in the running games, held while a launch prepares the game or a modpack
// install fetches the instance's files.
#include <memory>
#include <string>

#include "core/result.hpp"
#include "launch/running_games.hpp"
#include "platform/child.hpp"
#include "platform/fair_mutex.hpp"

namespace launch {

// The answer of a launch that a Stop ended before its game started.
inline constexpr const char* kLaunchCancelled = "launch cancelled";

// Holds the instance's place in running_games, so that a launch or a delete of the instance is
// refused meanwhile; given up again when the work ends without a game. A launch's reservation
// also carries a Stop that comes while it prepares: the launch ends after the step under way, and
// its game never starts.
class Reservation {
 public:
  enum class For { Launch, ModpackFiles };
  Reservation(platform::Shared<RunningGames> games, std::string id, For use = For::Launch)
      : games_(std::move(games)), id_(std::move(id)), use_(use) {}
  ~Reservation();
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;

  // "instance already running: <id>" when the instance has a game or a place held already.
  Status take();
  // True once a Stop has come for this launch.
  bool stop_requested() const;
  // A step's result, or "launch cancelled" when a Stop came while it ran (also when it failed).
  template <class T>
  Result<T> unless_stopped(Result<T> step) const {
    if (stop_requested()) return LauncherError::other(kLaunchCancelled);
    return step;
  }
  // Starts the game and registers it in one hold of the running-games lock, unless a Stop came
  // first ("launch cancelled"): a Stop finds either the launch preparing, and the game never
  // starts, or the game, which it can end. The place is the game's from then on.
  Result<platform::PipedChild> start_game(const platform::SpawnSpec& spec);
  // The started game (none before start_game succeeded).
  const std::shared_ptr<GameProcess>& game() const { return game_; }

 private:
  platform::Shared<RunningGames> games_;
  std::string id_;
  For use_;
  std::shared_ptr<Preparation> held_;  // while the place is ours and holds no game
  std::shared_ptr<GameProcess> game_;
};

}  // namespace launch
