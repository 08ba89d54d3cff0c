// The game's output lines, its exit report and its stop, with real child processes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <thread>

#include "core/text.hpp"
#include "launch/game_process.hpp"
#include "platform/child.hpp"
#include "support/support.hpp"

namespace {

using testing_support::RecordingApp;
using testing_support::wait_until;

// Bytes written into a pipe or socket go through the log reader, and shell children run under an
// exit watcher, while a recording app collects the events both emit. The output tests compare the
// recorded lines; the process tests compare the exit event and what is left in the table of
// running games. Reader and watcher run on threads of their own in most tests, and such a thread
// must be joined before its events are read. A watcher must also be joined before its Started goes
// away, since destroying a joinable std::thread ends the program.
std::vector<std::string> lines_of(const RecordingApp& app, const std::string& stream) {
  std::vector<std::string> out;
  for (const auto& e : app.events_named("game:log")) {
    auto v = nlohmann::json::parse(e.payload);
    EXPECT_EQ(v["instance_id"], "i1");
    if (v["stream"] == stream) out.push_back(v["line"]);
  }
  return out;
}

// Feeds `bytes` through a pipe into the reader and returns the lines it reported.
std::vector<std::string> read_through_pipe(const std::string& bytes,
                                           const std::string& secret = "") {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  auto app = std::make_shared<RecordingApp>();
  // The reader needs its own thread: some inputs are megabytes long, more than a pipe holds, so
  // the write below would block for ever with nobody reading.
  std::thread reader([&] { launch::read_game_log(app, "i1", fds[0], "stdout", secret); });
  EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Closing the write end is what gives the reader its end of input; without it the join would not
  // return.
  close(fds[1]);
  reader.join();
  return lines_of(*app, "stdout");
}

TEST(GameOutput, LineEndings) {
  using L = std::vector<std::string>;
  // Only a carriage return directly before the line feed belongs to the line ending. The invalid
  // line is dropped together with the valid one after it.
  struct Case {
    const char* name;
    std::string bytes;
    L lines;
  } cases[] = {
      {"crlf and lf", "a\r\nb\n", {"a", "b"}},
      {"carriage return inside stays", "x\ry\n", {"x\ry"}},
      {"empty line", "\n\nz\n", {"", "", "z"}},
      {"last line without line feed", "one\ntwo", {"one", "two"}},
      {"long line is collected whole", std::string(20000, 'q') + "\n", {std::string(20000, 'q')}},
      {"invalid UTF-8 ends the reporting", "ok\nbad \xff\nlater\n", {"ok"}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_through_pipe(c.bytes), c.lines) << c.name;
}

TEST(GameOutput, ALineLongerThanOneMebibyteComesInPieces) {
  using L = std::vector<std::string>;
  const size_t M = launch::kMaxLinePiece;
  ASSERT_EQ(M, 1u << 20);
  const std::string e = "\xc3\xa9";  // two bytes
  // With M at 1048576, the 2621440 bytes of "two and a half pieces" give two full pieces and one
  // of 524288. A line of exactly M bytes must not leave an empty piece behind, whether its ending
  // is one byte or two.
  struct Case {
    const char* name;
    std::string bytes;
    L lines;
  } cases[] = {
      {"exactly one piece", std::string(M, 'a') + "\n", {std::string(M, 'a')}},
      {"exactly one piece with crlf", std::string(M, 'a') + "\r\n", {std::string(M, 'a')}},
      {"two and a half pieces",
       std::string(M * 5 / 2, 'b') + "\nnext\n",
       {std::string(M, 'b'), std::string(M, 'b'), std::string(M / 2, 'b'), "next"}},
      {"never ending",
       std::string(M * 3, 'c'),
       {std::string(M, 'c'), std::string(M, 'c'), std::string(M, 'c')}},
      // A character across the cut goes whole into the next piece.
      {"cut inside a character", std::string(M - 1, 'd') + e + "\n", {std::string(M - 1, 'd'), e}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_through_pipe(c.bytes), c.lines) << c.name;

  // A token across the cut is masked whole, in the next piece.
  const std::string token = "eyJTOKEN";
  // The cut at M would fall after "eyJ", and neither half would match the token. The first piece
  // therefore ends three bytes early and the token moves on undivided.
  auto lines = read_through_pipe(std::string(M - 3, 't') + token + "\n", token);
  EXPECT_EQ(lines, (L{std::string(M - 3, 't'), launch::kTokenMask}));
}

TEST(GameOutput, ReadErrorDropsTheLineBegunSoFar) {
  int fds[2];
  // A socket pair replaces the pipe because SO_RCVTIMEO works on sockets only.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // The receive time-out turns the wait for more bytes into a read error.
  timeval timeout{0, 20000};
  ASSERT_EQ(setsockopt(fds[0], SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout), 0);
  const std::string bytes = "whole\npartial";
  ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  auto app = std::make_shared<RecordingApp>();
  launch::read_game_log(app, "i1", fds[0], "stdout", "");
  // The write end stays open until the reader has returned. Closed earlier, it would give an end
  // of input, and then "partial" would be reported as a last line without line feed.
  close(fds[1]);
  EXPECT_EQ(lines_of(*app, "stdout"), std::vector<std::string>{"whole"});
}

TEST(GameOutput, TokenIsMasked) {
  EXPECT_EQ(read_through_pipe("--accessToken SECRETTOKEN x SECRETTOKEN\n", "SECRETTOKEN"),
            std::vector<std::string>{"--accessToken ******** x ********"});
  EXPECT_EQ(launch::mask_secret("abc", ""), "abc");
}

TEST(GameOutput, Utf8) {
  EXPECT_TRUE(text::is_valid_utf8("h\xC3\xA9llo \xF0\x9F\x98\x80"));
  EXPECT_FALSE(text::is_valid_utf8("\xC0\x80"));      // overlong
  EXPECT_FALSE(text::is_valid_utf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(text::is_valid_utf8("\xE2\x82"));      // cut short
  // The two bytes of the cut-short sequence become one replacement character, the "z" after them
  // survives, and the stray 0xff gets a replacement of its own.
  EXPECT_EQ(text::lossy_utf8("a\xE2\x82z\xff"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
}

// The table and the app are shared pointers because the watcher thread holds them as well.
struct Started {
  std::shared_ptr<launch::GameProcess> game;
  AppState::Shared<AppState::RunningGames> games =
      std::make_shared<platform::FairMutex<AppState::RunningGames>>();
  std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
  std::thread watcher;
};

// Returns void because ASSERT_TRUE can only be used in a function that does.
void start(Started& s, const std::string& script) {
  platform::SpawnSpec spec{"/bin/sh", {"-c", script}, std::nullopt, true};
  auto child = platform::spawn_piped(spec, true);
  ASSERT_TRUE(child) << child.error().text();
  // The process tests look at exit events alone, so the child's output is not read.
  close(child->out_fd);
  close(child->err_fd);
  s.game = std::make_shared<launch::GameProcess>(child->pid, child->pidfd);
  (*s.games->lock())["i1"] = launch::GameSlot{s.game, nullptr};
  // The watcher starts only after the game is in the table. A script as short as "exit 0" could
  // otherwise be over first, and its entry would be added after the watcher had tried to remove
  // it. The thread gets its own copies of the pointers.
  s.watcher = std::thread([games = s.games, game = s.game, app = s.app] {
    launch::watch_game_exit(games, "i1", game, app);
  });
}

TEST(GameOutput, ExitCodes) {
  // An exit status keeps the low eight bits, so -1 arrives as 255. A child ended by a signal has
  // no exit code, which is reported as null.
  struct Case {
    const char* script;
    const char* code;
  } cases[] = {{"exit 0", "0"},
               {"exit 1", "1"},
               {"exec bash -c \"exit -1\"", "255"},
               {"kill -9 $$", "null"}};
  for (const auto& c : cases) {
    Started s;
    start(s, c.script);
    s.watcher.join();
    auto exits = s.app->events_named("game:exit");
    ASSERT_EQ(exits.size(), 1u) << c.script;
    EXPECT_EQ(exits[0].payload, std::string("{\"instance_id\":\"i1\",\"code\":") + c.code + "}");
    EXPECT_TRUE(s.games->lock()->empty()) << c.script;
  }
}

TEST(GameOutput, StopKillsAndWatcherReportsNull) {
  Started s;
  start(s, "sleep 60");
  launch::stop_game(s.games, "i1");
  s.watcher.join();
  auto exits = s.app->events_named("game:exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].payload, "{\"instance_id\":\"i1\",\"code\":null}");
  // Stopping what no longer runs, or was never started, does nothing.
  launch::stop_game(s.games, "i1");
  launch::stop_game(s.games, "nothing");
  EXPECT_FALSE(s.game->kill());  // reaped: the pidfd refuses, no other process can be hit
}

TEST(GameOutput, OldWatcherKeepsNewerRegistration) {
  Started s;
  start(s, "sleep 60");
  // No process stands behind the ids of -1; the object only has to differ from the game the
  // watcher was started for.
  auto newer = std::make_shared<launch::GameProcess>(-1, -1);
  (*s.games->lock())["i1"] = launch::GameSlot{newer, nullptr};
  // The old game is killed directly, since stop_game would look up "i1" and find the newer one.
  ASSERT_TRUE(s.game->kill());
  s.watcher.join();
  // The lock is taken after the join and held to the end of the test. Taken before, it would keep
  // the watcher from the table and the join would hang.
  auto map = s.games->lock();
  ASSERT_EQ(map->size(), 1u);
  EXPECT_EQ(map->at("i1").game, newer);
}

}  // namespace
