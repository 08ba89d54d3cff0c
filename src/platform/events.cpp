/*
 * Builds progress callbacks that own their emitter and instance id, so they can outlive the call
 * that made them; each report is sent as a new JSON object with the counts unchanged.
 */
#include "platform/events.hpp"

#include "platform/app_handle.hpp"

namespace events {

ProgressFn emit_progress(std::shared_ptr<Emitter> emitter, std::string instance_id) {
  return [emitter = std::move(emitter), id = std::move(instance_id)](
             std::string_view stage, std::uint64_t current, std::uint64_t total) {
    json::Out o = json::Out::object();
    o["instance_id"] = id;
    o["stage"] = stage;
    o["current"] = current;
    o["total"] = total;
    emitter->emit(kInstallProgress, o);
  };
}

ProgressFn emit_modpack_progress(std::shared_ptr<Emitter> emitter) {
  return emit_progress(std::move(emitter), "modpack");
}

}  // namespace events
