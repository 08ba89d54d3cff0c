#include "launch/game_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/fd.hpp"
#include "core/text.hpp"
#include "platform/child.hpp"
#include "platform/events.hpp"

namespace launch {

using text::is_valid_utf8;

bool GameProcess::kill() {
  return platform::pidfd_signal(pidfd_.get(), SIGKILL);
}

void GameProcess::wait_ended() {
  pollfd p{pidfd_.get(), POLLIN, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

std::optional<int> GameProcess::reap() {
  siginfo_t info{};
  while (waitid(P_PIDFD, static_cast<id_t>(pidfd_.get()), &info, WEXITED) != 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (info.si_code == CLD_EXITED) return info.si_status & 0xff;
  return std::nullopt;
}

std::string mask_secret(std::string line, const std::string& secret) {
  text::replace_all(line, secret, kTokenMask);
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
  app.emit(events::kGameLog, o);
}

// Where to cut a line that has grown past the piece size: at most kMaxLinePiece bytes, not
// inside a UTF-8 sequence and not inside an occurrence of the secret (which must be masked
// whole). `line` holds at least kMaxLinePiece + secret.size() bytes, so every occurrence that
// starts before the cut is complete in it.
size_t piece_end(const std::string& line, const std::string& secret) {
  size_t cut = kMaxLinePiece;
  if (!secret.empty()) {
    size_t from = cut >= secret.size() ? cut - secret.size() + 1 : 0;
    size_t pos = line.find(secret, from);
    if (pos != std::string::npos && pos < cut) cut = pos;
  }
  size_t back = 0;
  while (cut > 0 && back < 3 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
    --cut;
    ++back;
  }
  return cut > 0 ? cut : kMaxLinePiece;
}

}  // namespace

void read_game_log(std::shared_ptr<AppHandle> app, std::string instance_id, int fd,
                   std::string stream, std::string secret) {
  fsx::UniqueFd owned(fd);
  char buf[8192];
  std::string line;
  bool reporting = true;
  // A line that never ends is reported in pieces instead of growing without limit.
  auto emit_piece = [&] {
    size_t cut = piece_end(line, secret);
    std::string piece = line.substr(0, cut);
    if (!is_valid_utf8(piece)) {
      reporting = false;
      line.clear();
      return;
    }
    emit_line(*app, instance_id, stream, std::move(piece), secret);
    line.erase(0, cut);
  };
  // The length of a finished line without its line end.
  auto content_size = [&] {
    size_t end = line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
    return line.size() - end;
  };
  while (true) {
    ssize_t n = fsx::read_some(fd, buf, sizeof buf);
    if (n < 0) reporting = false;  // a read error: the line begun so far is not reported
    if (n <= 0) break;             // end of stream, or a read error: the stream is done
    if (!reporting) continue;
    std::string_view chunk(buf, static_cast<size_t>(n));
    while (reporting && !chunk.empty()) {
      size_t nl = chunk.find('\n');
      if (nl == std::string_view::npos) {
        line.append(chunk);
        // Cut only once any occurrence of the secret that starts before the cut is complete.
        while (reporting && line.size() >= kMaxLinePiece + std::max<size_t>(secret.size(), 1))
          emit_piece();
        break;
      }
      line.append(chunk.substr(0, nl + 1));
      chunk.remove_prefix(nl + 1);
      // A line that ends here may still be longer than one piece.
      while (reporting && content_size() > kMaxLinePiece) emit_piece();
      if (!reporting) break;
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
}

void watch_game_exit(platform::Shared<RunningGames> running_games, std::string instance_id,
                     std::shared_ptr<GameProcess> game, std::shared_ptr<AppHandle> app) {
  std::optional<int> code = game->reap();
  {
    auto map = running_games->lock();
    auto it = map->find(instance_id);
    if (it != map->end() && it->second.game == game) map->erase(it);
  }
  json::Out o = json::Out::object();
  o["instance_id"] = instance_id;
  if (code)
    o["code"] = *code;
  else
    o["code"] = nullptr;
  app->emit(events::kGameExit, o);
}

void stop_game(platform::Shared<RunningGames> running_games, const std::string& instance_id) {
  std::shared_ptr<GameProcess> game;
  {
    auto map = running_games->lock();
    auto it = map->find(instance_id);
    if (it == map->end()) return;
    if (!it->second.game) {
      // A launch that still prepares ends after its step under way, and its game never starts.
      if (it->second.preparing && it->second.preparing->launch)
        it->second.preparing->stop_requested = true;
      return;
    }
    game = it->second.game;
    // Signalled under the lock: the watcher cannot drop the registration in between.
    if (!game->kill()) return;
  }
  game->wait_ended();
  // The entry goes before the caller answers, so a launch right after Stop is not refused; the
  // exit watcher still reports game:exit.
  auto map = running_games->lock();
  auto it = map->find(instance_id);
  if (it != map->end() && it->second.game == game) map->erase(it);
}

}  // namespace launch
