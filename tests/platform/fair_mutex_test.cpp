// The FIFO mutex: waiters are served in the order they asked, and a guard lets go at its end.
#include "platform/fair_mutex.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/support.hpp"

TEST(FairMutex, WaitersAreServedInTheOrderTheyAsked) {
  platform::FairMutex<std::vector<int>> m;
  auto first = m.lock();  // held while the waiters line up
  constexpr int kWaiters = 12;
  std::vector<std::thread> threads;
  // A thread inside FairMutex::lock() only sleeps once it is queued, as nothing else holds the
  // inner mutex for long.
  EXPECT_TRUE(testing_support::start_in_line(
      kWaiters, [&m](int i) { m.lock()->push_back(i); }, threads));
  first.unlock();
  for (auto& t : threads) t.join();
  auto g = m.lock();
  std::vector<int> expected;
  for (int i = 0; i < kWaiters; ++i) expected.push_back(i);
  EXPECT_EQ(*g, expected);
}

TEST(FairMutex, GuardReleasesOnScopeEndAndEarlyUnlock) {
  platform::FairMutex<int> m(1);
  {
    auto g = m.lock();
    *g = 2;
  }
  auto g = m.lock();
  EXPECT_EQ(*g, 2);
  g.unlock();
  g.unlock();  // a second unlock of an empty guard does nothing
  EXPECT_EQ(*m.lock(), 2);
}
