#pragma once
// Installing an offered release: download it into a private folder beside the running
// executable, check it, and start the restart script (updater/script.hpp).
//
// Only the address of this process's last successful check is taken, over https (plain http only
// to a loopback host: 127.0.0.1, ::1 or localhost itself), and every redirect of it must be https
// too; an address with user information is refused. Each is judged on the parsed address. The
// download must be complete, at most `max_bytes` long, an ELF file, and match the manifest's
// sha256 when it gave one. The folder is made with mkdtemp (0700) in the executable's own
// directory, so the script's move is a rename on one file system; a failure before the script
// starts removes it again, with what was downloaded. The running executable is never touched
// here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "platform/app_handle.hpp"
#include "platform/http/client.hpp"
#include "updater/check.hpp"

namespace updater {

struct ApplyTarget {
  std::filesystem::path exe;  // the executable to replace
  uint32_t pid = 0;           // the process the script waits for
};

// The running executable (/proc/self/exe) and this process's id.
Result<ApplyTarget> running_target();

// A release may not be larger than this.
inline constexpr uint64_t kMaxUpdateBytes = 512ull << 20;

// Steps up to the started script; on success the caller ends the process (`delayed_exit`).
// Emits "update:progress" ["download", received, announced length] once before the request, then
// whenever the whole percent changes (every 100 ms when no length is announced), and with the
// final count. A body announced or grown past `max_bytes` ends it with LauncherError::Http.
Status apply_update(Emitter& events, http::Client& client, const std::string& url,
                    const Offers& offers, const ApplyTarget& target, uint64_t max_bytes);

// Sleeps 500 ms, then ends the process with exit code 0 at once.
[[noreturn]] void delayed_exit();

}  // namespace updater
