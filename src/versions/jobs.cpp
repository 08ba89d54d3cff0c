/*
 * Runs downloads on the global runtime and hands their results back through a queue under one
 * mutex. add counts a job as pending and running, its task queues the status and lowers running,
 * and next takes the status out and lowers pending.
 */
#include "versions/jobs.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/runtime.hpp"
#include "versions/install.hpp"

namespace versions::install {

struct JobSet::State {
  std::mutex mu;
  std::condition_variable cv;
  size_t pending = 0;  // added, result not yet taken
  size_t running = 0;  // still transferring
  std::deque<Status> done;
};

JobSet::JobSet(http::Client& client) : client_(client), state_(std::make_shared<State>()) {}

JobSet::~JobSet() {
  // The jobs borrow the client: wait until the ones still running have stopped.
  std::unique_lock lk(state_->mu);
  state_->cv.wait(lk, [&] { return state_->running == 0; });
}

void JobSet::add(DownloadJob job) {
  {
    std::lock_guard lk(state_->mu);
    ++state_->pending;
    ++state_->running;
  }
  // The task shares ownership of the state, so the condition variable still exists for its notify
  // even when the destructor has already seen running reach zero.
  platform::Runtime::global().spawn([state = state_, &client = client_, job = std::move(job)] {
    Status st = download_if_missing_or_bad_size(client, job.url, job.path, job.size, job.sha1);
    {
      std::lock_guard lk(state->mu);
      state->done.push_back(std::move(st));
      --state->running;
    }
    state->cv.notify_all();
  });
}

std::optional<Status> JobSet::next() {
  std::unique_lock lk(state_->mu);
  // Without this check the wait below would not end, since no job is left to fill done.
  if (state_->pending == 0) return std::nullopt;
  state_->cv.wait(lk, [&] { return !state_->done.empty(); });
  Status st = std::move(state_->done.front());
  state_->done.pop_front();
  --state_->pending;
  return st;
}

}  // namespace versions::install
