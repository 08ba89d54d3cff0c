/*
 * Picks the Modrinth slugs that suit a mod loader and works through such a list, turning slugs
 * into installed mod files. The pair from fps_boost_slugs has the form of the loader_name and
 * slugs that run_fps_boost_install takes; the two functions share no state. Inside the loop a slug
 * goes through version lookup, project lookup, file choice and install, and ends as one entry in
 * either installed or skipped.
 */
#include "tuning/fps_boost.hpp"

#include "mods/modrinth.hpp"
#include "mods/mods.hpp"

namespace tuning {

std::optional<std::pair<std::string, std::vector<std::string>>> fps_boost_slugs(Loader loader) {
  // Fabric and Quilt share this list, but each passes on its own loader name, so the version
  // lookup for a Quilt instance asks for "quilt" builds.
  const std::vector<std::string> fabric = {"sodium",        "lithium",        "ferrite-core",
                                           "entityculling", "dynamic-fps",    "immediatelyfast",
                                           "krypton",       "loadmyresources"};
  const std::vector<std::string> forge = {"embeddium", "ferrite-core", "entityculling", "modernfix",
                                          "dynamic-fps"};
  switch (loader) {
    case Loader::Vanilla:
      return std::nullopt;
    case Loader::Fabric:
      return std::make_pair(std::string("fabric"), fabric);
    case Loader::Quilt:
      return std::make_pair(std::string("quilt"), fabric);
    case Loader::Forge:
      return std::make_pair(std::string("forge"), forge);
    case Loader::NeoForge:
      return std::make_pair(std::string("neoforge"), forge);
  }
  // Reached only when the value is none of the enumerators above; it is then treated like vanilla.
  return std::nullopt;
}

FpsBoostResult run_fps_boost_install(const events::ProgressFn& progress, http::Client& client,
                                     const Endpoints& endpoints, const Paths& paths,
                                     const safe::Parsed<safe::PlainName>& instance_id,
                                     const std::string& game_version,
                                     const std::string& loader_name,
                                     const std::vector<std::string>& slugs) {
  FpsBoostResult r;
  const uint64_t n = slugs.size();
  auto skip = [&](const std::string& slug, std::string reason) {
    r.skipped.push_back({slug, std::move(reason)});
  };
  for (uint64_t i = 0; i < n; ++i) {
    const std::string& slug = slugs[i];
    // i counts the slugs already dealt with, so a list of eight reports 0 to 7 of 8 here and 8 of
    // 8 after the loop. An empty progress function is allowed.
    if (progress) progress("fps:" + slug, i, n);
    auto found = mods::find_modrinth_version(client, endpoints, slug, loader_name, game_version);
    if (!found) {
      skip(slug, found.error().text());
      continue;
    }
    // The lookup answers in two layers: the outer one holds a request error, checked above, and
    // the inner one is empty when no version fits. Only past both checks is the double dereference
    // below valid.
    if (!*found) {
      skip(slug, "keine Version für " + game_version + " + " + loader_name);
      continue;
    }
    const mods::ModrinthVersionLite& version = **found;
    auto project = mods::fetch_modrinth_project(client, endpoints, version.project_id);
    const mods::ModrinthFileLite* file = mods::primary_file(version);
    if (!file) {
      skip(slug, "kein primary file");
      continue;
    }
    std::string name = project ? project->title : slug;
    mods::ModEntryMeta meta{version.project_id, version.id, version.version_number, name,
                            project ? project->icon_url : std::nullopt};
    auto installed = mods::install(client, paths, instance_id, file->url, file->filename,
                                   file->hashes.sha1, meta);
    if (!installed) {
      skip(slug, installed.error().text());
      continue;
    }
    r.installed.push_back(std::move(name));
  }
  if (progress) progress("fps:done", n, n);
  return r;
}

}  // namespace tuning
