/*
 * Finds a matching version, looks up its project and installs the version's primary file, where
 * only the project lookup may fail without ending the repair.
 */
#include "crash/repair.hpp"

#include "mods/modrinth.hpp"
#include "mods/mods.hpp"

namespace crash {

Result<bool> install_from_modrinth(http::Client& client, const Endpoints& endpoints,
                                   const Paths& paths, const Instance& instance,
                                   std::string_view mod_id) {
  auto found = TRY(mods::find_modrinth_version(client, endpoints, mod_id,
                                               mods::modrinth_loader_name(instance.loader),
                                               instance.version_id.text()));
  if (!found) return false;
  const mods::ModrinthVersionLite& version = *found;
  // The project id comes from the found version, not from mod_id. Without TRY, a failed lookup
  // costs only the title and icon.
  auto project = mods::fetch_modrinth_project(client, endpoints, version.project_id);
  const mods::ModrinthFileLite* file = mods::primary_file(version);
  if (!file) return LauncherError::other("no files");
  mods::ModEntryMeta meta{version.project_id, version.id, version.version_number,
                          project ? std::optional(project->title) : std::nullopt,
                          project ? project->icon_url : std::nullopt};
  // An install error leaves through TRY, so true is returned only after install reported success.
  TRY(mods::install(client, paths, instance.id, file->url, file->filename, file->hashes.sha1,
                    meta));
  return true;
}

}  // namespace crash
