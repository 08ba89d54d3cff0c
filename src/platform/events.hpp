#pragma once
// The events the back end pushes to the page, by name, and the progress reports of long work.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Emitter;

namespace events {

// Names are an area and an event word joined by a colon.
inline constexpr std::string_view kInstallProgress = "install:progress";
inline constexpr std::string_view kGameLog = "game:log";
inline constexpr std::string_view kGameExit = "game:exit";
inline constexpr std::string_view kAuthSuccess = "auth:success";
inline constexpr std::string_view kAuthError = "auth:error";
inline constexpr std::string_view kUpdateProgress = "update:progress";

// A progress report: (stage, current, total). Called on the working thread, between waits.
using ProgressFn =
    std::function<void(std::string_view stage, std::uint64_t current, std::uint64_t total)>;

// Reports as install:progress {instance_id, stage, current, total} for one instance id; a
// failure to emit is ignored by the emitter, which the reports keep alive.
ProgressFn emit_progress(std::shared_ptr<Emitter> emitter, std::string instance_id);

// The modpack install's reports, whose instance id is always "modpack".
ProgressFn emit_modpack_progress(std::shared_ptr<Emitter> emitter);

}  // namespace events
