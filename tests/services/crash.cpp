// What a crash repair asks of Modrinth: the catalogue gains the project that the stand-in game
// misses in its "needmod:fabric-api" mode (Fabric API for 1.20.1), and fixture.json gets
// "crash": {"file", "sha1", "user_agent"} to check the repair against.
#include "core/sha1.hpp"
#include "services/modrinth.hpp"

namespace fixture_services {
namespace {

constexpr const char* kUserAgent = "example.zarvi.launcher/0.6 (zarvi.example)";

// Runs before the "modrinth" area, which serves every project of the catalogue.
const Area kCrash("crash", [](Services& s) {
  const std::string name = "fabric-api-0.92.0+1.20.1.jar";
  const std::string body = empty_jar();
  StandInProject p;
  p.id = "P7dR8mSH";
  p.slug = "fabric-api";
  p.type = "mod";
  p.title = "Fabric API";
  p.description = "The library most Fabric mods need.";
  p.categories = {"library", "fabric"};
  p.versions.push_back({"sY7yKwm1", "0.92.0+1.20.1", {"fabric"}, {"1.20.1"}, {{name, body}}});
  {
    auto& cat = catalogue();
    std::lock_guard lk(cat.mu);
    cat.projects.push_back(std::move(p));
  }
  s.info["crash"] = {{"file", name}, {"sha1", sha1_hex(body)}, {"user_agent", kUserAgent}};
});

}  // namespace
}  // namespace fixture_services
