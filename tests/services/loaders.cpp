// The four mod-loader services: Fabric and Quilt metadata with their Maven repositories, the Forge
// promotions and the NeoForge version list with their generated installers (the documents of
// tests/support/loader_fixtures.hpp). The loaders' own library is the stand-in game, whose
// zarvi.testgame.LoaderMain is every loader's main class; the installers' processor is the jar
// given as --jar processor=PATH (without it the Forge and NeoForge installs fail at their first
// processor).
#include "services.hpp"
#include "support/loader_fixtures.hpp"

namespace fixture_services {
namespace {

const Area kLoaders("loaders", [](Services& s) {
  testing_support::LoaderFixtureOptions o;
  o.loader_jar = s.game_jar;
  o.processor_jar = s.jars.count("processor") ? s.jars["processor"] : empty_jar();
  auto fx = testing_support::add_loader_services(s.srv, o);
  for (const auto& [key, url] : fx.bases) s.bases[key] = url;
  s.info["loaders"] = {{"fabric", fx.fabric_version}, {"quilt", fx.quilt_version},
                       {"forge", fx.forge_version},   {"neoforge", fx.neoforge_version},
                       {"main_class", o.main_class},  {"libraries", fx.libraries}};
});

}  // namespace
}  // namespace fixture_services
