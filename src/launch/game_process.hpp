#pragma once
// A started game and the three tasks that accompany it: two output readers that forward each line
// as game:log, and the exit watcher that reports game:exit once and drops the registration.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "core/fd.hpp"
#include "launch/running_games.hpp"
#include "platform/app_handle.hpp"
#include "platform/fair_mutex.hpp"

namespace launch {

// The child process of a running game. It is held through a pidfd, so a kill can only ever reach
// this process, also after it has ended and its pid has been given to another one.
class GameProcess {
 public:
  GameProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Sends SIGKILL; false when it could not be sent (for example: already reaped).
  bool kill();
  // Blocks until the process has ended (reaped or not).
  void wait_ended();
  // Waits for the end and reaps the process: the exit status 0..255, or none when a signal ended
  // it or waiting failed. Only the exit watcher calls it, once.
  std::optional<int> reap();

 private:
  pid_t pid_;
  fsx::UniqueFd pidfd_;
};

// The longest piece of one output line that is emitted at once; longer lines come in pieces.
inline constexpr size_t kMaxLinePiece = 1 << 20;

// Forwards every line of `fd` (which it owns and closes) as game:log with the stream name. Each
// occurrence of `secret` (the access token) in a line is masked. A line that is not valid UTF-8
// ends the reporting of that stream, but the pipe is still drained so the game never blocks on
// it or sees it closed. Runs until the end of the stream.
void read_game_log(std::shared_ptr<AppHandle> app, std::string instance_id, int fd,
                   std::string stream, std::string secret);

// Waits for the game's end, removes its registration when it is still this game's, and emits
// game:exit once.
void watch_game_exit(platform::Shared<RunningGames> running_games, std::string instance_id,
                     std::shared_ptr<GameProcess> game, std::shared_ptr<AppHandle> app);

// Kills the registered game of the instance, waits for its end and drops its registration. A
// launch of the instance that still prepares is marked stopped instead: it ends with "launch
// cancelled" before its game starts. Nothing else (no game, or a modpack install).
void stop_game(platform::Shared<RunningGames> running_games, const std::string& instance_id);

// The text that replaces the access token in game output.
inline constexpr const char* kTokenMask = "********";
// Every occurrence of `secret` in `line` replaced by the mask (an empty secret changes nothing).
std::string mask_secret(std::string line, const std::string& secret);

}  // namespace launch
