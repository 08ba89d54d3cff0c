#pragma once
// The game's output reaches the page in batches: a game may print hundreds of thousands of lines,
// and one main-loop turn and one script run per line would leave the window no time for the
// page's calls and the user's clicks. Every line stays an event of its own; the main thread takes
// a batch at a time, and the next batch only after the page has run the last one, at a priority
// below input, drawing and command answers.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace shell {

struct StreamEvent {
  std::string event;
  std::string payload_json;
};

class EventStream {
 public:
  // `deliver(batch, done)` runs on the main thread and calls `done` (on the main thread) once
  // the page has taken the batch.
  using Deliver = std::function<void(std::vector<StreamEvent> batch, std::function<void()> done)>;
  explicit EventStream(Deliver deliver) : deliver_(std::move(deliver)) {}

  // Any thread: queues the event behind those queued before.
  void push(StreamEvent e);

  // The most events handed to the page in one batch.
  static constexpr size_t kBatch = 500;
  // A queue this long was a flood: when it has been delivered, freed memory is handed back.
  static constexpr size_t kFlood = 10000;

 private:
  void schedule();        // with mu_ held: a drain is pending from now on
  void drain();           // main thread
  void finished_batch();  // main thread

  Deliver deliver_;
  std::mutex mu_;
  std::deque<StreamEvent> queue_;
  bool scheduled_ = false;  // a drain is queued or a batch is with the page
  size_t peak_ = 0;         // the longest queue since the stream was last empty
};

}  // namespace shell
