// Entries written from installer archives: two installs that write one file at once.
#include "loader/zip.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/fs.hpp"
#include "support/support.hpp"
#include "support/zip_builder.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ZipExtract, TwoWritersOfOneTargetEachPlaceAWholeFile) {
  // Large enough that the two writes overlap.
  std::string body(8u << 20, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
  const loader::zip::Archive archive(
      testing_support::build_zip({{"maven/org/x/1.0/x-1.0.jar", body}}));
  testing_support::TempDir dir;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const fs::path target = dir.path() / std::to_string(round) / "x-1.0.jar";
    Result<bool> got[2] = {false, false};
    std::thread other([&] { got[1] = archive.extract("maven/org/x/1.0/x-1.0.jar", target); });
    got[0] = archive.extract("maven/org/x/1.0/x-1.0.jar", target);
    other.join();
    for (const auto& g : got) {
      ASSERT_TRUE(g.ok()) << g.error().text();
      EXPECT_TRUE(*g);
    }
    auto written = fsx::read_file(target);
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(*written == body) << "the target holds " << written->size() << " bytes";
    // No part file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1);
  }
}

}  // namespace
