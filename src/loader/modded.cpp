/*
 * Picks a Forge or NeoForge build for a game version and hands its installer address to
 * install_via_installer. Both install functions follow the same path: a usable cache from
 * load_cache ends the work at once, otherwise a version document is fetched and parsed, a build is
 * chosen from it and the installer address is put together. The choosing functions work on plain
 * containers without network access. An absent build becomes an error naming the game version.
 */
#include "loader/modded.hpp"

#include "core/json_fields.hpp"
#include "loader/download.hpp"
#include "platform/http/client.hpp"

namespace loader::modded {
namespace {

namespace fs = std::filesystem;

// The keys join a game version and a channel, as in "1.20.1-recommended"; the values are the build
// numbers that choose_forge_build returns.
struct ForgePromotions {
  std::map<std::string, std::string> promos;

  static auto json_fields() {
    return json::fields("struct ForgePromotions", json::req("promos", &ForgePromotions::promos));
  }
};
struct NeoForgeVersions {
  std::vector<std::string> versions;

  static auto json_fields() {
    return json::fields("struct NeoForgeVersions",
                        json::req("versions", &NeoForgeVersions::versions));
  }
};

}  // namespace
}  // namespace loader::modded

namespace loader::modded {

// A profile that cannot be read or parsed counts as no cache, so the callers install again instead
// of failing.
std::optional<LoaderProfile> load_cache(const fs::path& dir) {
  auto profile = read_profile(dir / "loader-profile.json");
  if (!profile) return std::nullopt;
  std::error_code ec;
  // A path whose existence cannot be determined also counts as missing, because the error_code
  // overload returns false on an error. One lost library therefore discards the whole cached
  // profile.
  for (const auto& [key, path] : profile->library_entries)
    if (!fs::exists(path, ec)) return std::nullopt;
  if (profile->client_jar_override && !fs::exists(*profile->client_jar_override, ec))
    return std::nullopt;
  return std::move(profile).value();
}

// The keys are looked up whole, so "1.20" does not match "1.20.1-latest". The order of the
// suffixes sets the preference.
std::optional<std::string> choose_forge_build(const std::map<std::string, std::string>& promos,
                                              std::string_view mc) {
  for (const char* suffix : {"-recommended", "-latest"})
    if (auto it = promos.find(std::string(mc) + suffix); it != promos.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> choose_neoforge_version(const std::vector<std::string>& versions,
                                                   std::string_view mc) {
  // "1.21.1" becomes "21.1" and searches "21.1."; "26.1" does not begin with "1." and searches
  // "26.1.". The closing dot keeps "21.1" from matching "21.10.5".
  const bool release = mc.substr(0, 2) == "1.";
  std::string short_form(release ? mc.substr(2) : mc);
  // 1.21 is "21.0.": "21." would also take the builds made for 1.21.1 and later.
  std::string prefix =
      short_form + (release && short_form.find('.') == std::string::npos ? ".0." : ".");
  // The list is read from its end, which gives the newest build when the list runs from old to
  // new. With "21.1.1", "21.1.2" and "21.1.3-beta", the first pass skips the beta and returns
  // "21.1.2"; the second pass matters when the matching builds are all betas.
  for (bool betas : {false, true})
    for (auto it = versions.rbegin(); it != versions.rend(); ++it)
      if (it->rfind(prefix, 0) == 0 && (betas || it->find("beta") == std::string::npos)) return *it;
  return std::nullopt;
}

Result<LoaderProfile> install_forge(const InstallContext& ctx) {
  const fs::path dir = ctx.paths.loader_dir(ctx.mc, "forge");
  if (auto cached = load_cache(dir)) {
    ctx.progress("forge-ready", 1, 1);
    return std::move(*cached);
  }
  ctx.progress("forge-meta", 0, 1);
  auto resp = TRY(fetch_document(
      ctx.client, ctx.endpoints.forge_files + "/net/minecraftforge/forge/promotions_slim.json"));
  auto promos = TRY(resp.json<ForgePromotions>());
  auto build = choose_forge_build(promos.promos, ctx.mc.str());
  if (!build) return LauncherError::other("no Forge build for MC " + ctx.mc.str());
  // Forge names its installer by game version and build together: "1.20.1" and "47.2.0" give
  // "1.20.1-47.2.0". This joined text is also the loader version passed on, whereas NeoForge
  // passes the listed version as it is.
  const std::string full = ctx.mc.str() + "-" + *build;
  const std::string url = ctx.endpoints.forge_maven + "/net/minecraftforge/forge/" +
                          http::url_encode(full) + "/forge-" + http::url_encode(full) +
                          "-installer.jar";
  return install_via_installer(ctx, full, url, dir, "forge");
}

Result<LoaderProfile> install_neoforge(const InstallContext& ctx) {
  const fs::path dir = ctx.paths.loader_dir(ctx.mc, "neoforge");
  if (auto cached = load_cache(dir)) {
    ctx.progress("neoforge-ready", 1, 1);
    return std::move(*cached);
  }
  ctx.progress("neoforge-meta", 0, 1);
  auto resp =
      TRY(fetch_document(ctx.client, ctx.endpoints.neoforge_maven +
                                         "/api/maven/versions/releases/net/neoforged/neoforge"));
  auto list = TRY(resp.json<NeoForgeVersions>());
  auto v = choose_neoforge_version(list.versions, ctx.mc.str());
  if (!v) return LauncherError::other("no NeoForge build for MC " + ctx.mc.str());
  const std::string url = ctx.endpoints.neoforge_maven + "/releases/net/neoforged/neoforge/" +
                          http::url_encode(*v) + "/neoforge-" + http::url_encode(*v) +
                          "-installer.jar";
  return install_via_installer(ctx, *v, url, dir, "neoforge");
}

}  // namespace loader::modded
