#include "launch/game_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "core/utf8.hpp"
#include "platform/child.hpp"

namespace launch {

using text::is_valid_utf8;

GameProcess::~GameProcess() {
  if (pidfd_ >= 0) ::close(pidfd_);
}

bool GameProcess::kill() {
  return platform::pidfd_signal(pidfd_, SIGKILL);
}

void GameProcess::wait_ended() {
  pollfd p{pidfd_, POLLIN, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

std::optional<int> GameProcess::reap() {
  siginfo_t info{};
  while (waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED) != 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (info.si_code == CLD_EXITED) return info.si_status & 0xff;
  return std::nullopt;
}

std::string mask_secret(std::string line, const std::string& secret) {
  if (secret.empty()) return line;
  size_t pos = 0;
  while ((pos = line.find(secret, pos)) != std::string::npos) {
    line.replace(pos, secret.size(), kTokenMask);
    pos += std::char_traits<char>::length(kTokenMask);
  }
  return line;
}

namespace {

void emit_line(AppHandle& app, const std::string& id, const std::string& stream, std::string line,
               const std::string& secret) {
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  json::Out o = json::Out::object();
  o["instance_id"] = id;
  o["stream"] = stream;
  o["line"] = mask_secret(std::move(line), secret);
  app.emit("game:log", o);
}

}  // namespace

void read_game_log(std::shared_ptr<AppHandle> app, std::string instance_id, int fd,
                   std::string stream, std::string secret) {
  char buf[8192];
  std::string line;
  bool reporting = true;
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reporting = false;  // a read error: the line begun so far is not reported
    if (n <= 0) break;             // end of stream, or a read error: the stream is done
    if (!reporting) continue;
    std::string_view chunk(buf, static_cast<size_t>(n));
    while (reporting && !chunk.empty()) {
      size_t nl = chunk.find('\n');
      if (nl == std::string_view::npos) {
        line.append(chunk);
        break;
      }
      line.append(chunk.substr(0, nl + 1));
      chunk.remove_prefix(nl + 1);
      if (!is_valid_utf8(line)) {
        reporting = false;
        break;
      }
      emit_line(*app, instance_id, stream, std::move(line), secret);
      line.clear();
    }
  }
  if (reporting && !line.empty() && is_valid_utf8(line))
    emit_line(*app, instance_id, stream, std::move(line), secret);
  ::close(fd);
}

void watch_game_exit(platform::Shared<RunningGames> running_games, std::string instance_id,
                     std::shared_ptr<GameProcess> game, std::shared_ptr<AppHandle> app) {
  std::optional<int> code = game->reap();
  {
    auto map = running_games->lock();
    auto it = map->find(instance_id);
    if (it != map->end() && it->second == game) map->erase(it);
  }
  json::Out o = json::Out::object();
  o["instance_id"] = instance_id;
  if (code)
    o["code"] = *code;
  else
    o["code"] = nullptr;
  app->emit("game:exit", o);
}

void stop_game(platform::Shared<RunningGames> running_games, const std::string& instance_id) {
  std::shared_ptr<GameProcess> game;
  {
    auto map = running_games->lock();
    auto it = map->find(instance_id);
    if (it == map->end() || !it->second) return;
    game = it->second;
    // Signalled under the lock: the watcher cannot drop the registration in between.
    if (!game->kill()) return;
  }
  game->wait_ended();
}

}  // namespace launch
