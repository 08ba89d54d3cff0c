#pragma once
// Child processes with piped output: posix_spawn, no shell, every launcher descriptor but the
// three standard ones closed in the child, and a pidfd so that a signal can never reach a process
// that merely reuses the pid.
#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace platform {

struct SpawnSpec {
  // A path (made absolute before the working directory changes), or a bare name searched on PATH.
  std::filesystem::path program;
  std::vector<std::string> args;  // without argv[0]; argv[0] is the program's text
  std::optional<std::filesystem::path> cwd;
  bool stdin_null = false;  // /dev/null instead of the launcher's standard input
  // The child leads a process group of its own, so that everything it starts (a shell's pipeline,
  // say) can be ended together with it.
  bool own_process_group = false;
};

// A started child whose standard output and error are pipes. The read ends belong to the caller.
struct PipedChild {
  pid_t pid = -1;
  int pidfd = -1;
  int out_fd = -1;
  int err_fd = -1;
};

// Starts the child. Failure (including a program that cannot be executed): LauncherError::Io.
Result<PipedChild> spawn_piped(const SpawnSpec& spec, bool want_pidfd);

// The one posix_spawn set-up of every child: no shell, a program with a directory made absolute,
// the working directory and standard input of `spec`, `streams` adding the child's standard
// streams (none: the launcher's), and every other descriptor closed in the child. The pid, or
// LauncherError::Io with the system's error.
Result<pid_t> spawn_process(const SpawnSpec& spec,
                            const std::function<void(posix_spawn_file_actions_t*)>& streams = {});

// Waits for the child's end (retrying interrupted waits) and reaps it: its wait status, or -1
// with errno set.
int reap(pid_t pid);

// Sets `name` to `value` in the launcher's own environment unless the user has set it already, for
// the launcher's own use (the window's renderer reads it): every child that spawn_process starts
// gets the environment without it, so a game or a browser opened from here never inherits it.
// Call from the main thread before any other thread starts.
void set_own_environment(const std::string& name, const std::string& value);

// Sends `signal` through a pidfd; false with errno set when it could not be sent.
bool pidfd_signal(int pidfd, int signal);

struct Captured {
  std::string out;
  std::string err;
  int wait_status = 0;
};

// The most of each output stream that run_captured keeps; the rest is read and dropped.
inline constexpr size_t kMaxCaptured = 1 << 20;

// Starts the child, reads both pipes to their end at the same time (so a child that fills one
// pipe while we wait on the other cannot stall), and reaps it. Of each stream the first
// kMaxCaptured bytes are kept; the rest is still read (the child never blocks on a full pipe) but
// dropped. The child leads a process group of its own. With a `timeout`, a child whose output has
// not ended by then is killed with its whole group and reaped, and the result is the Io error
// "<program> did not finish within <n> ms".
Result<Captured> run_captured(const SpawnSpec& spec,
                              std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// A child run to its end under a time limit. It writes to the launcher's own standard output and
// error (nothing is read from it, so no output can fill the launcher's memory) and leads a process
// group of its own, as in run_captured.
struct LimitedRun {
  int wait_status = 0;     // as waitpid gives it; only meaningful when not timed out
  bool timed_out = false;  // the limit passed: the child and its group were killed, it was reaped
};
Result<LimitedRun> run_with_limit(const SpawnSpec& spec, std::chrono::milliseconds limit);

}  // namespace platform
