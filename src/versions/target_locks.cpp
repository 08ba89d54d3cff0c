/*
 * Keeps one set of the normalized target paths in use. hold waits until its path is absent and
 * inserts it; the guard's end erases it through release.
 */
#include "versions/target_locks.hpp"

namespace versions::install {

TargetLocks& TargetLocks::global() {
  static TargetLocks locks;
  return locks;
}

TargetLocks::Held TargetLocks::hold(const std::filesystem::path& target) {
  std::string key = target.lexically_normal().string();
  std::unique_lock lk(mu_);
  cv_.wait(lk, [&] { return !held_.count(key); });
  held_.insert(key);
  return Held(this, std::move(key));
}

void TargetLocks::release(const std::string& key) {
  {
    std::lock_guard lk(mu_);
    held_.erase(key);
  }
  // Waiters for different paths share this condition variable, so waking just one could wake one
  // whose path is still held.
  cv_.notify_all();
}

}  // namespace versions::install
