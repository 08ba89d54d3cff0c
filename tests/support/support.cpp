/*
 * Helpers shared by the tests: temporary directories and environment values that undo themselves,
 * thread and file inspection, encoders, and a way to call commands and wait for their answers. A
 * command goes through call_async, whose callback fulfils a promise that the returned PendingCall
 * polls or waits on; call does both steps at once. RecordingApp stands in for the application and
 * collects emitted events under a mutex.
 */
#include "support/support.hpp"

#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/uuid.hpp"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  path_ = fs::temp_directory_path() / ("zarvi-test-" + uuid::random_hex(8));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken rights away from the directory, which would block the removal. Both
  // calls report through `ec`, so the destructor doesn't throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Whether the variable existed is kept apart from its text, since an empty value and an unset
  // one are restored differently. The text is copied before setenv, which may invalidate the
  // pointer.
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (old) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

size_t runtime_thread_count() {
  size_t n = 0;
  std::error_code ec;
  // Each entry is a thread of this process and its comm file holds the name. A thread that ends
  // meanwhile can't be read and isn't counted.
  for (const auto& t : fs::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(t.path() / "comm");
    std::string name;
    if (std::getline(in, name) && name.rfind("zl-", 0) == 0) ++n;
  }
  return n;
}

namespace {

// Whether the thread is blocked in the kernel (state S).
bool is_sleeping(pid_t tid) {
  std::string stat = read_text("/proc/self/task/" + std::to_string(tid) + "/stat");
  // The thread name stands in parentheses and may itself contain spaces or ")", so the search runs
  // from the end. In "12 (zl-a) S 1" the state is two characters past the last ")".
  auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

}  // namespace

// Starts each thread only once the one before it sleeps, so they come to wait inside `body` in
// index order. When it returns false, the threads started so far are still in `threads` for the
// caller to join.
bool start_in_line(int n, const std::function<void(int)>& body, std::vector<std::thread>& threads) {
  for (int i = 0; i < n; ++i) {
    // Shared with the thread, which may outlive this loop pass if the wait fails.
    auto tid = std::make_shared<std::atomic<pid_t>>(0);
    threads.emplace_back([tid, body, i] {
      *tid = gettid();
      body(i);
    });
    if (!wait_until([&] { return tid->load() != 0 && is_sleeping(tid->load()); })) return false;
  }
  return true;
}

bool wait_until(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (cond()) return true;
    // One last check, as the condition may have come true during the final sleep.
    if (std::chrono::steady_clock::now() > deadline) return cond();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string base64_encode(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // Three bytes form 24 bits, read as four 6-bit indexes: "Man" gives "TWFu". The uint8_t casts
    // keep bytes above 127 from being sign-extended.
    uint32_t n = uint8_t(in[i]) << 16 | uint8_t(in[i + 1]) << 8 | uint8_t(in[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += t[n >> k & 63];
  }
  // One byte left gives two characters and "==", so "M" is "TQ=="; two left give three and "=", so
  // "Ma" is "TWE=".
  if (i + 1 == in.size()) {
    uint32_t n = uint8_t(in[i]) << 16;
    out += t[n >> 18 & 63];
    out += t[n >> 12 & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t n = uint8_t(in[i]) << 16 | uint8_t(in[i + 1]) << 8;
    out += t[n >> 18 & 63];
    out += t[n >> 12 & 63];
    out += t[n >> 6 & 63];
    out += '=';
  }
  return out;
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : d) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {
template <class T>
T valid(std::string_view text) {
  // A bad literal in a test is reported as a failure and then thrown, because there is no value to
  // return.
  auto v = T::parse(text);
  if (!v) {
    ADD_FAILURE() << "not a value of its rule: \"" << text << "\"";
    throw std::invalid_argument(std::string(text));
  }
  return std::move(*v);
}
}  // namespace

safe::PlainName plain(std::string_view text) {
  return valid<safe::PlainName>(text);
}

safe::RelPath rel_path(std::string_view text) {
  return valid<safe::RelPath>(text);
}

void write_text(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::vector<std::string> part_files(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  // Errors end the walk instead of throwing, so a missing root gives an empty list. Sorting
  // follows because directory order is unspecified.
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".part") out.push_back(it->path().string());
  std::sort(out.begin(), out.end());
  return out;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type. If stat fails,
  // the zeroed struct gives 0.
  return st.st_mode & 07777;
}

void RecordingApp::emit(std::string_view event, const json::Out& payload) {
  std::lock_guard lk(mu_);
  events_.push_back({std::string(event), json::dump_compact(payload)});
}

std::vector<Event> RecordingApp::events() const {
  std::lock_guard lk(mu_);
  return events_;
}

std::vector<Event> RecordingApp::events_named(std::string_view name) const {
  std::lock_guard lk(mu_);
  std::vector<Event> out;
  for (const auto& e : events_)
    if (e.name == name) out.push_back(e);
  return out;
}

nlohmann::json Reply::value() const {
  return nlohmann::json::parse(json);
}

// A JSON string is returned without its quotes; any other value comes back as raw JSON.
std::string Reply::error() const {
  auto v = value();
  return v.is_string() ? v.get<std::string>() : json;
}

bool PendingCall::answered() const {
  // The zero wait only polls. `dispatched_` is tested first, since a refused call may leave a
  // future that is ready with a broken promise.
  return dispatched_ && answer_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

Reply PendingCall::wait(std::chrono::milliseconds timeout) const {
  Reply r;
  r.dispatched = dispatched_;
  if (!dispatched_) return r;
  if (answer_.wait_for(timeout) != std::future_status::ready) {
    // Quoted so that it is valid JSON and error() can return it as plain text.
    r.json = "\"timed out waiting for the answer\"";
    return r;
  }
  const auto& [ok, text] = answer_.get();
  r.ok = ok;
  r.json = text;
  return r;
}

PendingCall call_async(const AppState& state, const std::string& name, const std::string& args_json,
                       std::shared_ptr<AppHandle> app) {
  if (!app) app = std::make_shared<RecordingApp>();
  // The callback shares ownership, so an answer arriving after the wait timed out still has a
  // promise to fulfil. It may be called only once, as a second set_value throws.
  auto promise = std::make_shared<std::promise<std::pair<bool, std::string>>>();
  PendingCall pending;
  pending.answer_ = promise->get_future().share();
  commands::Call c{name, args_json, [promise](bool ok, std::string text) {
                     promise->set_value({ok, std::move(text)});
                   }};
  pending.dispatched_ = commands::dispatch_command(std::move(c), state, app);
  return pending;
}

Reply call(const AppState& state, const std::string& name, const std::string& args_json,
           std::shared_ptr<AppHandle> app, std::chrono::milliseconds timeout) {
  return call_async(state, name, args_json, std::move(app)).wait(timeout);
}

}  // namespace testing_support
