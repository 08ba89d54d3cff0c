// The four mod-loader services: Fabric and Quilt metadata with their Maven repositories, the Forge
// promotions and the NeoForge version list with their generated installers (the documents of
// tests/support/loader_fixtures.hpp). The loaders' own library is the stand-in game, whose
// zarvi.testgame.LoaderMain is every loader's main class; the installers' processor is the jar
// given as --jar processor=PATH (without it the Forge and NeoForge installs fail at their first
// processor).
//
// POST /_loader_fault {"hold_installer": true} makes the installers' answers wait until a later
// POST drops it (up to a minute), so that a test can watch an installation in progress.
#include "services.hpp"
#include "support/loader_fixtures.hpp"

namespace fixture_services {
namespace {

struct Hold {
  std::mutex mu;
  std::condition_variable changed;
  bool installer = false;
};

const Area kLoaders("loaders", [](Services& s) {
  testing_support::LoaderFixtureOptions o;
  o.loader_jar = s.game_jar;
  o.processor_jar = s.jars.count("processor") ? s.jars["processor"] : empty_jar();
  auto fx = testing_support::add_loader_services(s.srv, o);
  for (const auto& [key, url] : fx.bases) s.bases[key] = url;
  s.info["loaders"] = {{"fabric", fx.fabric_version}, {"quilt", fx.quilt_version},
                       {"forge", fx.forge_version},   {"neoforge", fx.neoforge_version},
                       {"main_class", o.main_class},  {"libraries", fx.libraries}};

  auto hold = std::make_shared<Hold>();
  for (const auto& [kind, path] : fx.installer_path)
    s.srv.add_handler(path, [hold, jar = fx.installer_jar[kind]](const RecordedRequest&) {
      std::unique_lock lk(hold->mu);
      hold->changed.wait_for(lk, std::chrono::minutes(1), [&] { return !hold->installer; });
      return FixtureReply(200, jar, "application/java-archive");
    });
  s.srv.add_handler("/_loader_fault", [hold](const RecordedRequest& r) {
    json b = parse_or_null(r.body);
    if (!b.is_object()) return json_reply(400, "not a JSON object");
    std::lock_guard lk(hold->mu);
    hold->installer = b.value("hold_installer", false);
    hold->changed.notify_all();
    return json_reply(200, b);
  });
});

}  // namespace
}  // namespace fixture_services
