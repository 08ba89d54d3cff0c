#include "platform/process.hpp"

#include <thread>

#include "platform/child.hpp"

namespace platform {

Result<void> spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return LauncherError::other("no program to start");
  SpawnSpec spec;
  spec.program = argv[0];
  spec.args.assign(argv.begin() + 1, argv.end());
  pid_t pid = TRY(spawn_process(spec));
  std::thread([pid] { reap(pid); }).detach();
  return {};
}

}  // namespace platform
