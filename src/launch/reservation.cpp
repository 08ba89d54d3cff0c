/*
 * Moves one entry of the shared map from held to running. take() inserts a slot with a shared
 * Preparation, stop_game flags that object under the same lock, and start_game then either refuses
 * or puts the game in its place.
 */
#include "launch/reservation.hpp"

#include "launch/game_process.hpp"

namespace launch {

Reservation::~Reservation() {
  if (!held_) return;
  auto map = games_->lock();
  auto it = map->find(id_);
  // Pointer identity guards the erase, so an entry that is no longer this reservation's stays.
  if (it != map->end() && it->second.preparing == held_) map->erase(it);
}

Status Reservation::take() {
  auto map = games_->lock();
  if (map->count(id_)) return LauncherError::other("instance already running: " + id_);
  held_ = std::make_shared<Preparation>(Preparation{use_ == For::Launch, false});
  map->emplace(id_, GameSlot{nullptr, held_});
  return {};
}

bool Reservation::stop_requested() const {
  if (!held_) return false;
  auto map = games_->lock();
  return held_->stop_requested;
}

Result<platform::PipedChild> Reservation::start_game(const platform::SpawnSpec& spec) {
  auto map = games_->lock();
  if (!held_ || held_->stop_requested) return LauncherError::other(kLaunchCancelled);
  // A failed spawn returns with held_ still set, so the destructor frees the place.
  auto child = TRY(platform::spawn_piped(spec, /*want_pidfd=*/true));
  game_ = std::make_shared<GameProcess>(child.pid, child.pidfd);
  (*map)[id_] = GameSlot{game_, nullptr};
  held_.reset();
  return child;
}

}  // namespace launch
