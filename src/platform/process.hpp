#pragma once
// Starting child processes without a shell.
#include <string>
#include <vector>

#include "core/result.hpp"

namespace platform {

// Starts argv[0] (searched on PATH) with the launcher's environment and standard streams (or,
// with `null_streams`, all three on /dev/null), and every other descriptor closed. It is not
// awaited; a background thread reaps it so no zombie is left. Failure: the system's error text.
Result<void> spawn_detached(const std::vector<std::string>& argv, bool null_streams = false);

}  // namespace platform
