#pragma once
// A FIFO mutex over a value: waiters are served in the order they asked, and a holder may keep it
// across network requests and file writes. Lock it with `lock()`, which returns an RAII guard.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

template <class T>
class FairMutex {
 public:
  FairMutex() = default;
  explicit FairMutex(T value) : value_(std::move(value)) {}
  FairMutex(const FairMutex&) = delete;
  FairMutex& operator=(const FairMutex&) = delete;

  class Guard {
   public:
    Guard(Guard&& o) noexcept : m_(std::exchange(o.m_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() { unlock(); }
    T& operator*() { return m_->value_; }
    T* operator->() { return &m_->value_; }
    // Releases the lock early; the guard is empty afterwards.
    void unlock() {
      if (m_) std::exchange(m_, nullptr)->release();
    }

   private:
    friend class FairMutex;
    explicit Guard(FairMutex* m) : m_(m) {}
    FairMutex* m_;
  };

  Guard lock() {
    std::unique_lock lk(mu_);
    if (!held_) {
      held_ = true;
      return Guard(this);
    }
    // Each waiter sleeps on its own condition, and a release hands the lock to the first one
    // only: thousands of waiters cost one wake-up per release, not one each.
    Waiter self;
    waiters_.push_back(&self);
    self.cv.wait(lk, [&] { return self.granted; });
    return Guard(this);
  }

 private:
  struct Waiter {
    std::condition_variable cv;
    bool granted = false;
  };

  void release() {
    std::lock_guard lk(mu_);
    if (waiters_.empty()) {
      held_ = false;
      return;
    }
    Waiter* next = waiters_.front();
    waiters_.pop_front();
    next->granted = true;  // the lock passes straight to it
    // Under the lock: the waiter (and its condition) lives until it has seen `granted`.
    next->cv.notify_one();
  }

  std::mutex mu_;
  bool held_ = false;
  std::deque<Waiter*> waiters_;
  T value_{};
};

// A value shared between tasks and guarded by a FairMutex.
template <class T>
using Shared = std::shared_ptr<FairMutex<T>>;

}  // namespace platform
