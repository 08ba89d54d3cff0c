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
      ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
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

}  // namespace

Result<Captured> run_captured(const SpawnSpec& spec,
                              std::optional<std::chrono::milliseconds> timeout) {
  auto child = TRY(spawn_piped(spec, false));
  Captured c;
  std::string* sinks[2] = {&c.out, &c.err};
  Deadline deadline;
  if (timeout) deadline = std::chrono::steady_clock::now() + *timeout;
  if (!pump(child, deadline, [&](int k, std::string_view bytes) { sinks[k]->append(bytes); })) {
    // Still our unreaped child: its pid cannot belong to another process yet.
    ::kill(child.pid, SIGKILL);
    while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return LauncherError::io_other(spec.program.string() + " did not finish within " +
                                   std::to_string(timeout->count()) + " ms");
  }
  while (waitpid(child.pid, &c.wait_status, 0) < 0) {
    if (errno != EINTR) return LauncherError::io_errno(errno);
  }
  return c;
}

Result<LimitedRun> run_with_limit(const SpawnSpec& spec, std::chrono::milliseconds limit,
                                  const std::function<void(std::string_view, bool)>& on_line) {
  auto child = TRY(spawn_piped(spec, /*want_pidfd=*/true));
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string pending[2];
  // Whole lines go out as they complete; an empty piece is the end of the stream.
  auto sink = [&](int k, std::string_view bytes) {
    std::string& p = pending[k];
    p.append(bytes);
    size_t start = 0;
    for (size_t nl; (nl = p.find('\n', start)) != std::string::npos; start = nl + 1)
      if (on_line) on_line(std::string_view(p).substr(start, nl - start), k == 1);
    p.erase(0, start);
    if (bytes.empty() && !p.empty()) {
      if (on_line) on_line(p, k == 1);
      p.clear();
    }
  };
  LimitedRun run;
  run.timed_out = !pump(child, deadline, sink);
  if (!run.timed_out) {
    // The pipes closed; the child may still run (a grandchild could hold them): wait for the
    // rest of the limit on its pidfd.
    pollfd pf{child.pidfd, POLLIN, 0};
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        run.timed_out = poll(&pf, 1, 0) == 0;
        break;
      }
      int n = poll(&pf, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
      if (n > 0 || (n < 0 && errno != EINTR)) break;
    }
  }
  if (run.timed_out) pidfd_signal(child.pidfd, SIGKILL);
  ::close(child.pidfd);
  while (waitpid(child.pid, &run.wait_status, 0) < 0) {
    if (errno != EINTR) return LauncherError::io_errno(errno);
  }
  return run;
}

}  // namespace platform
