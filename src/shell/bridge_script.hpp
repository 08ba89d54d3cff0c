#pragma once
// The page side of the bridge: a user script injected at document start into the main view's top
// frame. It defines the page's one entry point to the back end:
//
//   window.zarvi.invoke(name, args) -> Promise
//     Sends the command `name` with the argument object `args` ({} when omitted; keys whose value
//     is undefined are left out). Resolves with the command's decoded JSON result (null for
//     commands without one). Rejects with a string: the back end's error text, or the bridge's
//     own refusal, e.g. "Command foo not found".
//     The name "plugin:opener|open_url" with {url} opens an address with the desktop's default
//     handler (only mailto:, tel:, http://, https://); it resolves null or rejects with
//     "Not allowed to open url {url}".
//   window.zarvi.open(url) -> Promise
//     The same as invoke("plugin:opener|open_url", {url}).
//   window.zarvi.listen(event, handler) -> Promise<unlisten>
//     Subscribes `handler` to the back end's event `event`. Resolves, once the back end has
//     registered the subscription, to an async function that removes it. The handler is called
//     once per event with {event, payload, id}: the event name, the payload exactly as the back
//     end sent it, and the subscription's number. Every subscription receives every event of its
//     name emitted after it was registered.
//
// window.__ZARVI_ENDPOINTS__ holds the service addresses the page itself calls (the same record
// and override as the back end's).
//
// The script also tells the back end when the document is ready (DOMContentLoaded); events are
// held until then. window.alert shows a native message dialog and returns at once;
// window.confirm asks a native yes/no question and returns true only on yes.
#include <string>
#include <string_view>

namespace shell {

// The message handler's name: window.webkit.messageHandlers.<name>.
inline constexpr const char* kBridgeHandler = "zarvi";
// The page-side function that the back end calls to deliver an event.
inline constexpr const char* kDeliverFunction = "__zarviDeliver";

// The script's text. `token` is a secret of this process that the script sends with every
// message; only the top frame, where the script runs, knows it.
// `endpoints_json` is a JSON object of the service addresses.
std::string bridge_script(std::string_view token, std::string_view endpoints_json);

}  // namespace shell
