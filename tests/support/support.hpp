#pragma once
// Helpers shared by the tests: temporary data directories, waiting with a deadline, an event
// recorder, and calling commands through the real dispatcher.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/dispatch.hpp"
#include "core/json.hpp"
#include "core/safe_path.hpp"
#include "platform/app_handle.hpp"
#include "state/app_state.hpp"

namespace testing_support {

// A fresh directory under the system's temporary directory, removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // value nullptr: unset
  ~ScopedEnv();

 private:
  std::string name_;
  bool had_;
  std::string old_;
};

// Polls `cond` until it holds or `timeout` passes; returns its last value.
bool wait_until(const std::function<bool()>& cond,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Starts `n` threads, the i-th running `body(i)`, each one only once the one before it sleeps in
// the kernel: blocked in `body`, e.g. queued on a lock, so they queue in the order 0, 1, ...
// Appends them to `threads`; false when a thread never went to sleep.
bool start_in_line(int n, const std::function<void(int)>& body, std::vector<std::thread>& threads);

std::string read_text(const std::filesystem::path& p);
// A test's own fixed name or path ("i1", "1.20.1", "a/b.jar") as its rule's type; a text that
// breaks the rule fails the test.
safe::PlainName plain(std::string_view text);
safe::RelPath rel_path(std::string_view text);
// The run time's threads in this process (named "zl-..."); the test's own servers are not counted.
size_t runtime_thread_count();
// Standard base64 with padding, and the SHA-256 of the bytes as 64 lower-case hex digits.
std::string base64_encode(const std::string& bytes);
std::string sha256_hex(const std::string& bytes);
void write_text(const std::filesystem::path& p, const std::string& text);
// The files under `root` whose name ends in ".part", as full paths, sorted (none when `root` is
// missing): what a failed download must not leave behind.
std::vector<std::string> part_files(const std::filesystem::path& root);
// The permission bits of a file (07777); a file that cannot be read fails the test.
mode_t mode_of(const std::filesystem::path& p);

struct Event {
  std::string name;
  std::string payload;  // compact JSON
};

// Records every event; thread-safe.
class RecordingApp : public AppHandle {
 public:
  void emit(std::string_view event, const json::Out& payload) override;
  std::vector<Event> events() const;
  std::vector<Event> events_named(std::string_view name) const;

 private:
  mutable std::mutex mu_;
  std::vector<Event> events_;
};

struct Reply {
  bool dispatched = false;  // false: "Command {name} not found"
  bool ok = false;
  std::string json;  // the answer, or a JSON string with the error text
  // The answer parsed as JSON (or the rejection's JSON string).
  nlohmann::json value() const;
  // The rejection text (the JSON string's content).
  std::string error() const;
};

// A call handed to dispatch_command whose answer is awaited later.
class PendingCall {
 public:
  bool dispatched() const { return dispatched_; }
  // True once the answer is there.
  bool answered() const;
  // Waits for the answer; a Reply with "timed out waiting for the answer" when it does not come.
  Reply wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

 private:
  friend PendingCall call_async(const AppState&, const std::string&, const std::string&,
                                std::shared_ptr<AppHandle>);
  bool dispatched_ = false;
  std::shared_future<std::pair<bool, std::string>> answer_;
};

// Calls a command through dispatch_command and returns as soon as dispatch_command has returned.
PendingCall call_async(const AppState& state, const std::string& name,
                       const std::string& args_json = "{}",
                       std::shared_ptr<AppHandle> app = nullptr);

// Calls a command through dispatch_command and waits for its answer.
Reply call(const AppState& state, const std::string& name, const std::string& args_json = "{}",
           std::shared_ptr<AppHandle> app = nullptr,
           std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace testing_support
