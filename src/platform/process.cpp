#include "platform/process.hpp"

#include <fcntl.h>
#include <spawn.h>

#include <thread>

#include "platform/child.hpp"

namespace platform {

Result<void> spawn_detached(const std::vector<std::string>& argv, bool null_streams) {
  if (argv.empty()) return LauncherError::other("no program to start");
  SpawnSpec spec;
  spec.program = argv[0];
  spec.args.assign(argv.begin() + 1, argv.end());
  spec.stdin_null = null_streams;
  pid_t pid = TRY(spawn_process(spec, [&](posix_spawn_file_actions_t* fa) {
    if (!null_streams) return;
    posix_spawn_file_actions_addopen(fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(fa, 2, "/dev/null", O_WRONLY, 0);
  }));
  std::thread([pid] { reap(pid); }).detach();
  return {};
}

}  // namespace platform
