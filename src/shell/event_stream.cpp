#include "shell/event_stream.hpp"

#include <glib.h>

namespace webview {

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
    if (queue_.empty()) queue_.shrink_to_fit();  // a flood's memory goes back when it is over
  }
  if (batch.empty()) {
    finished_batch();
    return;
  }
  deliver_(std::move(batch), [this] { finished_batch(); });
}

void EventStream::finished_batch() {
  std::lock_guard lk(mu_);
  if (queue_.empty())
    scheduled_ = false;
  else
    schedule();
}

}  // namespace webview
