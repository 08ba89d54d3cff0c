/*
 * Keeps the place as a null entry in the shared map, changed only under its lock: take() inserts
 * it, register_game() fills it, and the destructor erases it while still null.
 */
#include "launch/reservation.hpp"

namespace launch {

Reservation::~Reservation() {
  if (!held_) return;
  auto map = games_->lock();
  auto it = map->find(id_);
  if (it != map->end() && !it->second) map->erase(it);
}

Status Reservation::take() {
  auto map = games_->lock();
  if (map->count(id_)) return LauncherError::other("instance already running: " + id_);
  map->emplace(id_, nullptr);
  held_ = true;
  return {};
}

void Reservation::register_game(std::shared_ptr<GameProcess> game) {
  auto map = games_->lock();
  (*map)[id_] = std::move(game);
  held_ = false;
}

}  // namespace launch
