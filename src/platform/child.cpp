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

extern char** environ;

namespace platform {
namespace {

struct FileActions {
  posix_spawn_file_actions_t fa;
  FileActions() { posix_spawn_file_actions_init(&fa); }
  ~FileActions() { posix_spawn_file_actions_destroy(&fa); }
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Result<PipedChild> spawn_piped(const SpawnSpec& spec, bool want_pidfd) {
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

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return LauncherError::io_errno(errno);
  if (pipe2(err, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(out[0]);
    ::close(out[1]);
    return LauncherError::io_errno(e);
  }
  FileActions fa;
  if (spec.stdin_null) posix_spawn_file_actions_addopen(&fa.fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa.fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa.fa, err[1], 2);
  posix_spawn_file_actions_addclosefrom_np(&fa.fa, 3);
  if (spec.cwd) posix_spawn_file_actions_addchdir_np(&fa.fa, spec.cwd->c_str());

  pid_t pid = -1;
  int rc = search ? posix_spawnp(&pid, program.c_str(), &fa.fa, nullptr, argv.data(), environ)
                  : posix_spawn(&pid, program.c_str(), &fa.fa, nullptr, argv.data(), environ);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return LauncherError::io_errno(rc);
  }
  PipedChild child{pid, -1, out[0], err[0]};
  if (want_pidfd) {
    // Our own unreaped child: its pid cannot have been reused yet.
    child.pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (child.pidfd < 0) {
      int e = errno;
      ::kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      close_fd(child.out_fd);
      close_fd(child.err_fd);
      return LauncherError::io_errno(e);
    }
  }
  return child;
}

bool pidfd_signal(int pidfd, int signal) {
  return syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

Result<Captured> run_captured(const SpawnSpec& spec,
                              std::optional<std::chrono::milliseconds> timeout) {
  auto child = TRY(spawn_piped(spec, false));
  Captured c;
  pollfd fds[2] = {{child.out_fd, POLLIN, 0}, {child.err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&c.out, &c.err};
  int open_count = 2;
  char buf[8192];
  using Clock = std::chrono::steady_clock;
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  while (open_count > 0) {
    int wait_ms = -1;
    if (timeout) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        // Still our unreaped child: its pid cannot belong to another process yet.
        ::kill(child.pid, SIGKILL);
        for (auto& f : fds)
          if (f.fd >= 0) ::close(f.fd);
        while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return LauncherError::io_other(spec.program.string() + " did not finish within " +
                                       std::to_string(timeout->count()) + " ms");
      }
      wait_ms = static_cast<int>(std::min<long long>(left.count(), 60'000));
    }
    int ready = poll(fds, 2, wait_ms);
    if (ready == 0) continue;
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fds[k].fd);
        fds[k].fd = -1;  // poll skips negative descriptors
        --open_count;
      } else {
        sinks[k]->append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  while (waitpid(child.pid, &c.wait_status, 0) < 0) {
    if (errno != EINTR) return LauncherError::io_errno(errno);
  }
  return c;
}

}  // namespace platform
