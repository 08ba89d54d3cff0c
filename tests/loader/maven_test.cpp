// Maven coordinates as paths under the libraries folder.
#include "loader/maven.hpp"

#include <gtest/gtest.h>

namespace {

using namespace loader;

// Two functions are checked on each row. maven_coords_to_path just rewrites text, so even bad
// names have an expected path: in "..:c:1" both dots of the group turn into slashes, giving
// "///c/1/c-1.jar". Refusing such a path is the job of library_file.
TEST(LoaderRules, MavenCoordsToPathAndLibraryFile) {
  struct Case {
    std::string coords, path;
    bool inside;
  } cases[] = {
      {"a.b:c:1", "a/b/c/1/c-1.jar", true},
      {"a.b:c:1:x", "a/b/c/1/c-1-x.jar", true},
      {"a.b:c:1@zip", "a/b/c/1/c-1.zip", true},
      {"a.b:c:1:mappings@txt", "a/b/c/1/c-1-mappings.txt", true},
      {"a.b:c:1:x:tar", "a/b/c/1/c-1-x.tar", true},
      {"a:b", "a:b", true},  // fewer than three parts: the name itself
      {"a", "a", true},
      {"..", "..", false},
      {"", "", false},
      {"a\\b", "a\\b", false},
      {"..:c:1", "///c/1/c-1.jar", false},
      {"a:..:1", "a/../1/..-1.jar", false},
      {"a:b:1:x@../../x", "a/b/1/b-1-x.../../x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(modded::maven_coords_to_path(c.coords), c.path) << c.coords;
    auto f = modded::library_file("/data/libraries", c.coords);
    EXPECT_EQ(bool(f), c.inside) << c.coords;
    if (f) {
      // An accepted name is the libraries folder, one slash and the same path as above.
      EXPECT_EQ(f->string(), "/data/libraries/" + c.path);
    } else {
      EXPECT_EQ(f.error().text(), "bad maven coords: " + c.coords);
    }
  }
}

}  // namespace
