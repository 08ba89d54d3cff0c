#pragma once
// Running work on the GTK main thread from any thread.
#include <functional>

namespace shell {

// Queues `fn` to run on the main loop; calls from one thread run in the order they were posted.
void post_to_main(std::function<void()> fn);

}  // namespace shell
