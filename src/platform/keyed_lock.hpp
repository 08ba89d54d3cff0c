#pragma once
// One FIFO lock per key (a version id, a directory, a file): holders of different keys run side by
// side, holders of one key one after another in the order they asked. A key's entry exists only
// while someone holds or waits for it, so a long run that touches many keys keeps none of them.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fair_mutex.hpp"

namespace platform {

class KeyedLock {
  struct Entry {
    FairMutex<bool> mutex;
    size_t users = 0;  // holders and waiters
  };
  using Entries = std::map<std::string, Entry, std::less<>>;

 public:
  KeyedLock() = default;
  KeyedLock(const KeyedLock&) = delete;
  KeyedLock& operator=(const KeyedLock&) = delete;

  class Guard {
   public:
    Guard(Guard&& o) noexcept
        : owner_(std::exchange(o.owner_, nullptr)), entry_(o.entry_), held_(std::move(o.held_)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (!owner_) return;
      held_.unlock();  // hands the key to its next waiter, who keeps the entry alive
      owner_->leave(entry_);
    }

   private:
    friend class KeyedLock;
    Guard(KeyedLock* owner, Entries::iterator entry)
        : owner_(owner), entry_(entry), held_(entry->second.mutex.lock()) {}
    KeyedLock* owner_;
    Entries::iterator entry_;
    FairMutex<bool>::Guard held_;
  };

  // Waits until no one else holds `key`, then holds it until the guard ends.
  Guard lock(std::string_view key) { return Guard(this, enter(key)); }

  // How many keys are held or waited for.
  size_t size() {
    std::lock_guard lk(mu_);
    return entries_.size();
  }

 private:
  Entries::iterator enter(std::string_view key) {
    std::lock_guard lk(mu_);
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.try_emplace(std::string(key)).first;
    ++it->second.users;
    return it;
  }
  void leave(Entries::iterator it) {
    std::lock_guard lk(mu_);
    if (--it->second.users == 0) entries_.erase(it);
  }

  std::mutex mu_;
  Entries entries_;
};

}  // namespace platform
