#pragma once
// Forge and NeoForge: the build for a game version, the cache in versions/<mc>-<kind>/, and the
// installer-driven installation with its processors.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json.hpp"
#include "loader/loader.hpp"
#include "loader/zip.hpp"
#include "platform/runtime.hpp"

namespace loader::modded {

// The profile cached in `dir`, when it reads and every file it names exists.
std::optional<LoaderProfile> load_cache(const std::filesystem::path& dir);

// The Forge build of a game version from the promotions: recommended, else latest.
std::optional<std::string> choose_forge_build(const std::map<std::string, std::string>& promos,
                                              std::string_view mc);
// The NeoForge version of a game version: the newest non-beta whose text starts with the game
// version's short form and a dot, else the newest beta. A short form without a dot (1.21 -> 21)
// searches "21.0.", so that builds of 1.21.1 and later are not taken; a version not beginning
// "1." is its own short form.
std::optional<std::string> choose_neoforge_version(const std::vector<std::string>& versions,
                                                   std::string_view mc);

Result<LoaderProfile> install_forge(const InstallContext& ctx);
Result<LoaderProfile> install_neoforge(const InstallContext& ctx);

// One client value of the install profile's data: '...' its text, /path the installer entry of
// that name extracted into `dir` (slashes turned into "_", at most `max_entry` bytes) and reused
// when there, [coords] a file under <root>/libraries, anything else itself. Paths that would
// leave `dir` or libraries/: "bad installer path: <raw>" or "bad maven coords: <coords>".
Result<std::string> resolve_data_value(const std::string& raw, const std::filesystem::path& inst,
                                       const std::filesystem::path& dir,
                                       const std::filesystem::path& root,
                                       std::uint64_t max_entry = zip::kMaxEntry);

// Runs one step of the installation on the blocking pool and waits for it. A step that cannot
// finish (it throws) fails with the text "<what>: <the reason>".
template <class F>
auto installer_step(std::string_view what, F&& step) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  return platform::blocking([&]() -> R {
    try {
      return step();
    } catch (const std::exception& e) {
      return LauncherError::other(std::string(what) + ": " + e.what());
    } catch (...) {
      return LauncherError::other(std::string(what) + ": the step failed");
    }
  });
}

// The installer-driven installation into `dir` (see installer.cpp).
Result<LoaderProfile> install_via_installer(const InstallContext& ctx,
                                            const std::string& loader_version,
                                            const std::string& installer_url,
                                            const std::filesystem::path& dir,
                                            std::string_view kind);

}  // namespace loader::modded
