// The lock per key: one holder per key at a time, waiters served in the order they asked, other
// keys never kept waiting, and no entry left behind once a key is let go.
#include "platform/keyed_lock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/support.hpp"

using testing_support::start_in_line;
using testing_support::wait_until;

// The main thread holds the key while the ten threads line up, so each of them has to wait.
// Dropping `first` then sets off the chain, and the recorded indices must come out as 0 to 9.
TEST(KeyedLock, WaitersOfOneKeyAreServedInTheOrderTheyAsked) {
  platform::KeyedLock locks;
  std::mutex order_mu;
  std::vector<int> order;
  // An optional lets the guard be dropped at a chosen moment. It has to go before the joins,
  // because the waiters cannot finish while it is held.
  std::optional<platform::KeyedLock::Guard> first(locks.lock("1.20.1"));
  std::vector<std::thread> threads;
  constexpr int kWaiters = 10;
  EXPECT_TRUE(start_in_line(
      kWaiters,
      [&](int i) {
        // `held` is declared before `lk` and so destroyed after it: the index is written down
        // before the next waiter can get the key.
        auto held = locks.lock("1.20.1");
        std::lock_guard lk(order_mu);
        order.push_back(i);
      },
      threads));
  first.reset();
  for (auto& t : threads) t.join();
  std::vector<int> expected;
  for (int i = 0; i < kWaiters; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST(KeyedLock, EachKeyHasOneHolderAtATime) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // one thread per entry
  };
  const std::vector<Case> cases = {
      {"one key, many threads", {"a", "a", "a", "a", "a", "a"}},
      {"two keys, interleaved", {"a", "b", "a", "b", "a", "b"}},
      {"a key per thread", {"a", "b", "c", "d"}},
      {"keys that differ in one byte", {"/x/mods", "/x/mods/", "/x/mod", "/x/mods"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::KeyedLock locks;
    std::map<std::string, std::atomic<int>> holders;
    // The counters are created before the threads start, so holders[key] inside them finds an
    // existing entry and inserts nothing.
    for (const auto& k : c.keys) holders[k] = 0;
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (const auto& key : c.keys) {
      threads.emplace_back([&, key] {
        for (int round = 0; round < 50; ++round) {
          auto held = locks.lock(key);
          // A lone holder raises its key's count from 0 to 1. A second one at the same time would
          // read 2 and be counted; the yield below gives it time to show up.
          if (++holders[key] != 1) ++overlaps;
          std::this_thread::yield();
          --holders[key];
        }
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(locks.size(), 0u) << "an entry outlived its last holder";
  }
}

TEST(KeyedLock, AHeldKeyKeepsNoOtherKeyWaiting) {
  platform::KeyedLock locks;
  auto held = locks.lock("fabric");
  std::atomic<bool> got{false};
  std::thread other([&] {
    auto g = locks.lock("forge");
    got = true;
  });
  EXPECT_TRUE(wait_until([&] { return got.load(); }));
  other.join();
}

TEST(KeyedLock, AnEntryLivesWhileItsKeyIsHeldOrAwaited) {
  platform::KeyedLock locks;
  EXPECT_EQ(locks.size(), 0u);
  std::optional<platform::KeyedLock::Guard> a(locks.lock("a"));
  EXPECT_EQ(locks.size(), 1u);
  {
    auto b = locks.lock("b");
    EXPECT_EQ(locks.size(), 2u);
  }
  EXPECT_EQ(locks.size(), 1u);

  // A waiter keeps the entry when the holder lets go, and takes the key over.
  std::atomic<bool> waiter_holds{false}, release{false};
  std::vector<std::thread> threads;
  EXPECT_TRUE(start_in_line(
      1,
      [&](int) {
        auto g = locks.lock("a");
        waiter_holds = true;
        wait_until([&] { return release.load(); });
      },
      threads));
  // The hold moves to `moved`, so resetting `a` must leave the waiter waiting, and resetting
  // `moved` must let it in.
  std::optional<platform::KeyedLock::Guard> moved(std::move(*a));
  a.reset();  // the moved-from guard lets nothing go
  EXPECT_FALSE(waiter_holds.load());
  moved.reset();
  EXPECT_TRUE(wait_until([&] { return waiter_holds.load(); }));
  EXPECT_EQ(locks.size(), 1u);
  release = true;
  // Joining first makes sure the waiter's guard is gone before the size is read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(locks.size(), 0u);
}
