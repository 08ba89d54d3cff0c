#include "commands/dispatch.hpp"

#include "commands/table.hpp"
#include "core/json_surrogates.hpp"
#include "core/logging.hpp"
#include "platform/runtime.hpp"

namespace commands {
namespace {

// The table: every group's rows, in this order.
const std::vector<const CommandDef*>& table() {
  static const std::vector<const CommandDef*> rows = [] {
    std::vector<const CommandDef*> out;
    for (auto group :
         {instance_commands(), versions_commands(), account_commands(), launch_commands(),
          crash_commands(), mods_commands(), tuning_commands(), update_commands()})
      for (const auto& def : group) out.push_back(&def);
    return out;
  }();
  return rows;
}

const CommandDef* find(std::string_view name) {
  for (const CommandDef* d : table())
    if (d->name == name) return d;
  return nullptr;
}

// The command's answer; a failure that escapes as an exception is logged here, once, and
// becomes the rejection with its text, so that the page's promise always settles.
Answer run_guarded(const CommandDef& def, Ctx& ctx, const Call& call) {
  std::string text;
  try {
    auto parsed =
        json::parse(call.args_json.empty() ? "{}" : json::replace_lone_surrogates(call.args_json));
    json::Value args = parsed ? std::move(parsed).value() : json::Value{};
    return def.run(ctx, Args(def.name, args), def);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown error";
  }
  logging::logger("zarvi_launcher_lib::commands")
      ->error("command {} failed with an exception: {}", def.name, text);
  return LauncherError::other(text);
}

void run_call(const CommandDef& def, Ctx& ctx, const Call& call) {
  // Exactly one of the two branches below replies. The error text is wrapped in a JSON value
  // first, so quotes and line breaks in it are escaped and the page receives valid JSON either
  // way.
  Answer answer = run_guarded(def, ctx, call);
  if (answer)
    call.reply(true, json::dump_compact(*answer));
  else
    call.reply(false, json::dump_compact(json::Out(answer.error().text())));
}

std::string_view thread_name(Thread t) {
  return t == Thread::EventLoop ? "event_loop" : "worker";
}
std::string_view gate_name(Gate g) {
  return g == Gate::Tuning ? "tuning" : "none";
}

}  // namespace

const std::vector<std::string_view>& command_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const CommandDef* d : table()) out.push_back(d->name);
    return out;
  }();
  return names;
}

bool dispatch_command(Call call, const AppState& state, std::shared_ptr<AppHandle> app) {
  if (call.name.size() < 7 || call.name.size() > 32) return false;
  const CommandDef* def = find(call.name);
  if (!def) return false;
  Ctx ctx{state, std::move(app)};
  // A row on the event loop is answered on this thread, before returning, unless its argument
  // text is longer than the row allows: reading that would hold the window's thread, so a task
  // reads it (with the same answer). Every other row runs as a task: the window's thread never
  // waits for it.
  if (def->rules.thread == Thread::EventLoop && call.args_json.size() <= def->rules.max_args) {
    run_call(*def, ctx, call);
    return true;
  }
  platform::Runtime::global().spawn(
      [def, ctx = std::move(ctx), call = std::move(call)]() mutable { run_call(*def, ctx, call); });
  return true;
}

json::Out command_contract() {
  json::Schema schema;
  json::Out list = json::Out::array();
  for (const CommandDef* d : table()) {
    json::Out row = json::Out::object();
    row["name"] = d->name;
    row["thread"] = thread_name(d->rules.thread);
    if (d->rules.thread == Thread::EventLoop) row["maxArgsOnEventLoop"] = d->rules.max_args;
    row["gate"] = gate_name(d->rules.gate);
    json::Out shape = d->describe(schema, *d);
    row["args"] = std::move(shape["args"]);
    row["result"] = std::move(shape["result"]);
    list.push_back(std::move(row));
  }
  json::Out out = json::Out::object();
  out["commands"] = std::move(list);
  out["records"] = schema.records();
  return out;
}

}  // namespace commands
