#pragma once
// A FIFO mutex over a value: waiters are served in the order they asked, and a holder may keep it
// across network requests and file writes. Lock it with `lock()`, which returns an RAII guard.
#include <condition_variable>
#include <cstdint>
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
    const uint64_t ticket = next_ticket_++;
    cv_.wait(lk, [&] { return serving_ == ticket; });
    return Guard(this);
  }

 private:
  void release() {
    {
      std::lock_guard lk(mu_);
      ++serving_;
    }
    cv_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  uint64_t next_ticket_ = 0;
  uint64_t serving_ = 0;
  T value_{};
};

// A value shared between tasks and guarded by a FairMutex.
template <class T>
using Shared = std::shared_ptr<FairMutex<T>>;

}  // namespace platform
