#pragma once
// The launch's loader step: the one entry point that installs or reuses an instance's loader and
// returns its profile.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "config/endpoints.hpp"
#include "instance/instance.hpp"
#include "loader/profile.hpp"
#include "loader/zip.hpp"
#include "paths/paths.hpp"
#include "platform/events.hpp"
#include "platform/http/client.hpp"

namespace loader {

// What an installation needs; the references must outlive the call.
struct InstallContext {
  const Paths& paths;
  http::Client& client;
  const Endpoints& endpoints;
  safe::PlainName mc;          // the instance's game version id, already installed
  std::filesystem::path java;  // the launch's Java: the installer processors run with it
  events::ProgressFn progress;
  // An installer processor that runs longer is ended and fails the install.
  std::chrono::milliseconds processor_limit = std::chrono::minutes(15);
  // The most one entry that an installer unpacks (a payload file, a data file) may hold.
  std::uint64_t unpack_limit = zip::kMaxEntry;
  // An installer jar larger than this is refused before it is held whole.
  std::uint64_t installer_limit = zip::kMaxArchive;
};

// The profile of the instance's loader, none for vanilla. Installs it when its cache in
// versions/<mc>-<loader>/ is missing or incomplete. One installation per loader directory runs at
// a time in the process: a second launch of the same game version and loader waits, then finds
// the first one's cache.
Result<std::optional<LoaderProfile>> install_loader(const InstallContext& ctx, Loader loader);

}  // namespace loader
