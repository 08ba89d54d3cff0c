/*
 * Locates, writes and reads the JSON file that keeps a loader's profile between launches.
 */
#include "loader/profile.hpp"

#include "core/fs.hpp"
#include "core/text.hpp"

namespace loader {

std::optional<std::filesystem::path> profile_cache_path(const Paths& paths, Loader loader,
                                                        const safe::PlainName& mc) {
  // Fabric's file name differs from that of the other loaders, so callers should take the path
  // from here. The return after the switch covers a value outside the listed enumerators.
  switch (loader) {
    case Loader::Vanilla:
      return std::nullopt;
    case Loader::Fabric:
      return paths.loader_dir(mc, "fabric") / "fabric-version.json";
    case Loader::Quilt:
      return paths.loader_dir(mc, "quilt") / "loader-profile.json";
    case Loader::Forge:
      return paths.loader_dir(mc, "forge") / "loader-profile.json";
    case Loader::NeoForge:
      return paths.loader_dir(mc, "neoforge") / "loader-profile.json";
  }
  return std::nullopt;
}

Status write_profile(const std::filesystem::path& file, const LoaderProfile& profile) {
  // The paths are checked before the directory or file is touched, so a refused profile leaves an
  // existing cache as it was. The error names the library's key, not the path that cannot be
  // written as text.
  auto utf8 = [](const std::filesystem::path& p) { return text::is_valid_utf8(p.native()); };
  for (const auto& [key, path] : profile.library_entries)
    if (!utf8(path)) return LauncherError::json("path is not valid UTF-8: " + key);
  if (profile.client_jar_override && !utf8(*profile.client_jar_override))
    return LauncherError::json("path is not valid UTF-8: client_jar_override");
  // The parent directory must exist before the atomic write, since a first installation may not
  // have created it yet.
  TRY_VOID(paths::ensure_parent(file));
  return fsx::write_atomic(file, json::dump_pretty(profile.to_json()));
}

Result<LoaderProfile> read_profile(const std::filesystem::path& file) {
  auto text = TRY(fsx::read_file(file));
  return json::from_str<LoaderProfile>(text);
}

}  // namespace loader
