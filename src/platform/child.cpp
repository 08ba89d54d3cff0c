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

#include "core/fd.hpp"

extern char** environ;

namespace platform {
namespace {

struct FileActions {
  posix_spawn_file_actions_t fa;
  FileActions() { posix_spawn_file_actions_init(&fa); }
  ~FileActions() { posix_spawn_file_actions_destroy(&fa); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

}  // namespace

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

  pid_t pid = -1;
  int rc = search ? posix_spawnp(&pid, program.c_str(), &fa.fa, nullptr, argv.data(), environ)
                  : posix_spawn(&pid, program.c_str(), &fa.fa, nullptr, argv.data(), environ);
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

Result<Captured> run_captured(const SpawnSpec& spec,
                              std::optional<std::chrono::milliseconds> timeout) {
  auto child = TRY(spawn_piped(spec, false));
  fsx::UniqueFd owned[2] = {fsx::UniqueFd(child.out_fd), fsx::UniqueFd(child.err_fd)};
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
        for (auto& f : owned) f.reset();
        reap(child.pid);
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
      ssize_t n = fsx::read_some(fds[k].fd, buf, sizeof buf);
      if (n <= 0) {
        owned[k].reset();
        fds[k].fd = -1;  // poll skips negative descriptors
        --open_count;
      } else {
        sinks[k]->append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : owned) f.reset();
  c.wait_status = reap(child.pid);
  if (c.wait_status < 0) return LauncherError::io_errno(errno);
  return c;
}

}  // namespace platform
