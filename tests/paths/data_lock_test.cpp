// The data directory's lock, taken directly: what it is when it cannot be taken.
#include "paths/data_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "support/support.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_text;

namespace {

// A lock that cannot be taken for another reason than another launcher is no lock at all.
TEST(StartUp, ALockThatCannotBeTakenIsNotHeld) {
  TempDir xdg;
  const fs::path root = xdg.path() / "ZarviLauncher";
  fs::create_directories(root);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  // No descriptor left to open the directory with: the limit is the lowest free one.
  int lowest_free = 0;
  while (::fcntl(lowest_free, F_GETFD) != -1) ++lowest_free;
  rlimit none = old;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const paths::DataLock lock = paths::lock_data_dir(root);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
  EXPECT_EQ(lock.state, paths::DataLock::State::Unavailable);
  ASSERT_TRUE(lock.error);
  EXPECT_EQ(lock.error->os_code(), EMFILE);
  // A directory that cannot be made is the state's own failure at start-up.
  write_text(xdg.path() / "file", "x");
  const paths::DataLock no_dir = paths::lock_data_dir(xdg.path() / "file" / "ZarviLauncher");
  EXPECT_EQ(no_dir.state, paths::DataLock::State::NoDirectory);
}

}  // namespace
