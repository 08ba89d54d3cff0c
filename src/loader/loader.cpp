#include "loader/loader.hpp"

#include "loader/fabric.hpp"
#include "loader/modded.hpp"
#include "platform/keyed_lock.hpp"

namespace loader {
namespace {

// One installation per loader directory at a time, process-wide; waiters are served in order.
platform::KeyedLock& dir_locks() {
  static platform::KeyedLock locks;
  return locks;
}

}  // namespace

Result<std::optional<LoaderProfile>> install_loader(const InstallContext& ctx, Loader loader) {
  if (loader == Loader::Vanilla) return std::optional<LoaderProfile>{};
  const std::string name(loader_name(loader));
  auto held = dir_locks().lock(ctx.paths.loader_dir(ctx.mc, name).lexically_normal().string());
  Result<LoaderProfile> profile = LauncherError::other("unknown loader");
  switch (loader) {
    case Loader::Fabric:
      profile = fabric::install_fabric(ctx);
      break;
    case Loader::Quilt:
      profile = quilt::install_quilt(ctx);
      break;
    case Loader::Forge:
      profile = modded::install_forge(ctx);
      break;
    case Loader::NeoForge:
      profile = modded::install_neoforge(ctx);
      break;
    case Loader::Vanilla:
      break;
  }
  if (!profile) return std::move(profile).error();
  return std::optional<LoaderProfile>(std::move(profile).value());
}

}  // namespace loader
