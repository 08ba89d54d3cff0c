#include "platform/child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "core/fd.hpp"

extern char** environ;

namespace platform {
namespace {

struct SpawnAttributes {
  posix_spawnattr_t attr;
  SpawnAttributes() { posix_spawnattr_init(&attr); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

struct FileActions {
  posix_spawn_file_actions_t fa;
  FileActions() { posix_spawn_file_actions_init(&fa); }
  ~FileActions() { posix_spawn_file_actions_destroy(&fa); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

// The names that set_own_environment added; written before other threads start, read after.
std::vector<std::string>& own_names() {
  static std::vector<std::string> names;
  return names;
}

// The environment a child gets: the launcher's, less what it set for its own use.
std::vector<char*> child_environment() {
  std::vector<char*> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text(*entry);
    const bool own = std::any_of(own_names().begin(), own_names().end(), [&](const std::string& n) {
      return text.size() > n.size() && text.compare(0, n.size(), n) == 0 && text[n.size()] == '=';
    });
    if (!own) env.push_back(*entry);
  }
  env.push_back(nullptr);
  return env;
}

}  // namespace

void set_own_environment(const std::string& name, const std::string& value) {
  if (std::getenv(name.c_str())) return;
  if (setenv(name.c_str(), value.c_str(), 0) == 0) own_names().push_back(name);
}

Result<pid_t> spawn_process(const SpawnSpec& spec,
                            const std::function<void(posix_spawn_file_actions_t*)>& streams) {
  std::string program = spec.program.native();
  const bool search = program.find('/') == std::string::npos;
  if (!search && spec.program.is_relative()) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(spec.program, ec);
    if (!ec) program = abs.native();
  }
  std::vector<std::string> argv_text;
  argv_text.push_back(spec.program.native());
  argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  FileActions fa;
  if (spec.stdin_null) posix_spawn_file_actions_addopen(&fa.fa, 0, "/dev/null", O_RDONLY, 0);
  if (streams) streams(&fa.fa);
  posix_spawn_file_actions_addclosefrom_np(&fa.fa, 3);
  if (spec.cwd) posix_spawn_file_actions_addchdir_np(&fa.fa, spec.cwd->c_str());

  SpawnAttributes attributes;
  if (spec.own_process_group) {
    posix_spawnattr_setpgroup(&attributes.attr, 0);
    posix_spawnattr_setflags(&attributes.attr, POSIX_SPAWN_SETPGROUP);
  }

  std::vector<char*> env = child_environment();
  pid_t pid = -1;
  int rc =
      search
          ? posix_spawnp(&pid, program.c_str(), &fa.fa, &attributes.attr, argv.data(), env.data())
          : posix_spawn(&pid, program.c_str(), &fa.fa, &attributes.attr, argv.data(), env.data());
  if (rc != 0) return LauncherError::io_errno(rc);
  return pid;
}

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

Result<PipedChild> spawn_piped(const SpawnSpec& spec, bool want_pidfd) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return LauncherError::io_errno(errno);
  fsx::UniqueFd out_read(out[0]), out_write(out[1]);
  if (pipe2(err, O_CLOEXEC) != 0) return LauncherError::io_errno(errno);
  fsx::UniqueFd err_read(err[0]), err_write(err[1]);

  auto pid = spawn_process(spec, [&](posix_spawn_file_actions_t* fa) {
    posix_spawn_file_actions_adddup2(fa, out_write.get(), 1);
    posix_spawn_file_actions_adddup2(fa, err_write.get(), 2);
  });
  if (!pid) return pid.error();
  PipedChild child{*pid, -1, -1, -1};
  if (want_pidfd) {
    // Our own unreaped child: its pid cannot have been reused yet.
    child.pidfd = static_cast<int>(syscall(SYS_pidfd_open, *pid, 0));
    if (child.pidfd < 0) {
      int e = errno;
      ::kill(*pid, SIGKILL);
      reap(*pid);
      return LauncherError::io_errno(e);
    }
  }
  child.out_fd = out_read.release();
  child.err_fd = err_read.release();
  return child;
}

bool pidfd_signal(int pidfd, int signal) {
  return syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

namespace {

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// Reads both pipes of the child at the same time until both are closed (so a child that fills one
// pipe while we wait on the other cannot stall), handing each piece to `sink(stream, bytes)`
// (0: standard output, 1: standard error). Closes the read ends. False when the deadline passed
// first.
bool pump(PipedChild& child, const Deadline& deadline,
          const std::function<void(int, std::string_view)>& sink) {
  pollfd fds[2] = {{child.out_fd, POLLIN, 0}, {child.err_fd, POLLIN, 0}};
  int open_count = 2;
  bool in_time = true;
  char buf[8192];
  while (open_count > 0) {
    int wait_ms = -1;
    if (deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline -
                                                               std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        in_time = false;
        break;
      }
      wait_ms = static_cast<int>(std::min<long long>(left.count(), 60'000));
    }
    if (poll(fds, 2, wait_ms) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = fsx::read_some(fds[k].fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[k].fd);
        fds[k].fd = -1;  // poll skips negative descriptors
        --open_count;
        sink(k, {});
      } else {
        sink(k, std::string_view(buf, static_cast<size_t>(n)));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  child.out_fd = child.err_fd = -1;
  return in_time;
}

// Ends the child and everything in its process group. The child is not reaped yet, so neither its
// pid nor the id of the group it started can have been taken by another. The child itself is
// signalled as well, in case it left its group.
void kill_group(pid_t leader) {
  ::kill(-leader, SIGKILL);
  ::kill(leader, SIGKILL);
}

SpawnSpec grouped(SpawnSpec spec) {
  spec.own_process_group = true;
  return spec;
}

}  // namespace

Result<Captured> run_captured(const SpawnSpec& spec,
                              std::optional<std::chrono::milliseconds> timeout) {
  auto child = TRY(spawn_piped(grouped(spec), false));
  Captured c;
  std::string* sinks[2] = {&c.out, &c.err};
  Deadline deadline;
  if (timeout) deadline = std::chrono::steady_clock::now() + *timeout;
  auto keep = [&](int k, std::string_view bytes) {
    std::string& sink = *sinks[k];
    sink.append(bytes.substr(0, kMaxCaptured - std::min(kMaxCaptured, sink.size())));
  };
  if (!pump(child, deadline, keep)) {
    kill_group(child.pid);
    reap(child.pid);
    return LauncherError::io_other(spec.program.string() + " did not finish within " +
                                   std::to_string(timeout->count()) + " ms");
  }
  c.wait_status = reap(child.pid);
  if (c.wait_status < 0) return LauncherError::io_errno(errno);
  return c;
}

Result<LimitedRun> run_with_limit(const SpawnSpec& spec, std::chrono::milliseconds limit) {
  const pid_t pid = TRY(spawn_process(grouped(spec)));
  // Our own unreaped child: its pid cannot have been reused yet.
  fsx::UniqueFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (pidfd.get() < 0) {
    int e = errno;
    kill_group(pid);
    reap(pid);
    return LauncherError::io_errno(e);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  LimitedRun run;
  pollfd pf{pidfd.get(), POLLIN, 0};
  while (true) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timed_out = poll(&pf, 1, 0) == 0;
      break;
    }
    int n = poll(&pf, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
    if (n > 0 || (n < 0 && errno != EINTR)) break;
  }
  if (run.timed_out) kill_group(pid);
  run.wait_status = reap(pid);
  if (run.wait_status < 0) return LauncherError::io_errno(errno);
  return run;
}

}  // namespace platform
