#pragma once
// The one handler of the page's commands.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/app_handle.hpp"
#include "state/app_state.hpp"

namespace commands {

// One incoming call: the command name, its JSON argument object as text, and the means to answer.
// `reply(ok, json_text)` gets the answer's JSON, or on failure a JSON string with the error text.
// It may be called from any thread, exactly once.
struct Call {
  std::string name;
  std::string args_json;
  std::function<void(bool ok, std::string json_text)> reply;
};

// The longest argument text of tuning_check_password that is read on the calling thread.
inline constexpr size_t kMaxArgsOnEventLoop = 4096;

// True when the name is one of the 47 commands; the call is then answered (now or later by a
// task). False means the caller rejects it with "Command {name} not found". The command's row
// says where it runs: only tuning_check_password is answered on the calling thread, before this
// returns, and only with an argument text of at most kMaxArgsOnEventLoop bytes.
bool dispatch_command(Call call, const AppState& state, std::shared_ptr<AppHandle> app);

// The command names in table order.
const std::vector<std::string_view>& command_names();

// The table as the page's side must see it: {"commands": [{"name", "thread", (on the event loop)
// "maxArgsOnEventLoop", "gate", "args": [{"key", "type", "optional"}], "result"}], "records":
// {name: {key: {"type", "presence"}}}}, with the types of core/json_schema.hpp.
// ui/src/contract.json holds it as committed.
json::Out command_contract();

}  // namespace commands
