#include "shell/event_stream.hpp"

#include <glib.h>
#include <malloc.h>

#include <algorithm>

namespace shell {

void EventStream::push(StreamEvent e) {
  std::lock_guard lk(mu_);
  queue_.push_back(std::move(e));
  if (!scheduled_) schedule();
}

void EventStream::schedule() {
  scheduled_ = true;
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer self) -> gboolean {
        static_cast<EventStream*>(self)->drain();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void EventStream::drain() {
  std::vector<StreamEvent> batch;
  {
    std::lock_guard lk(mu_);
    const size_t n = std::min(queue_.size(), kBatch);
    batch.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    peak_ = std::max(peak_, queue_.size() + n);
    if (queue_.empty()) queue_.shrink_to_fit();
  }
  if (batch.empty()) {
    finished_batch();
    return;
  }
  deliver_(std::move(batch), [this] { finished_batch(); });
}

void EventStream::finished_batch() {
  bool flood_over = false;
  {
    std::lock_guard lk(mu_);
    if (!queue_.empty()) return schedule();
    scheduled_ = false;
    flood_over = peak_ >= kFlood;
    if (flood_over) peak_ = 0;
  }
  // The texts of a flood were made on other threads; their memory goes back to the system when
  // it is over instead of staying with those threads' heaps.
  if (flood_over) malloc_trim(0);
}

}  // namespace shell
