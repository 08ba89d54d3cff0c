#pragma once
// The bridge's envelope, read and written through field lists: the page script's message and the
// reply it gets. Free of the toolkit, so tests read and write it as the bridge does.
//
//   page -> back end  {"t": token, "d": document, "kind": "invoke", "name": ..., "args": "<JSON>"}
//                     {"t", "d", "kind": "listen" | "unlisten", "event": ..., "id": number}
//                     {"t", "d", "kind": "ready"}
//   back end -> page  {"ok": true, "json": "<the answer's JSON text>"}
//                     {"ok": false, "error": "<text>"}
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/json_fields.hpp"
#include "core/json_surrogates.hpp"

namespace shell {

struct BridgeMessage {
  std::string t;     // the page token: only the page script knows it
  std::string d;     // the document the page script runs in
  std::string kind;  // "invoke", "listen", "unlisten" or "ready"
  std::string name;  // invoke: the command
  // invoke: the argument object as JSON text, read by the command itself, so that its argument
  // errors are the command's own.
  std::string args;
  std::string event;           // listen, unlisten: the event name
  std::optional<uint64_t> id;  // listen, unlisten: the subscription's number

  static auto json_fields() {
    return json::fields("struct BridgeMessage", json::def("t", &BridgeMessage::t, std::string()),
                        json::def("d", &BridgeMessage::d, std::string()),
                        json::def("kind", &BridgeMessage::kind, std::string()),
                        json::def("name", &BridgeMessage::name, std::string()),
                        json::def("args", &BridgeMessage::args, std::string()),
                        json::def("event", &BridgeMessage::event, std::string()),
                        json::object_only("id", &BridgeMessage::id));
  }
};

// The message, or none when the text is not one: not a JSON object, or a key of the wrong type.
// A name or argument with a lone surrogate still reads, with U+FFFD in its place.
inline std::optional<BridgeMessage> read_message(std::string_view text) {
  auto parsed = json::parse(json::replace_lone_surrogates(text));
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto msg = json::read<BridgeMessage>(*parsed);
  if (!msg) return std::nullopt;
  return std::move(msg).value();
}

// A value travels as its JSON text, parsed by the page script: an object handed over as a value
// would reach the page with its keys in another order than the document's.
struct OkReply {
  bool ok = true;
  std::string json;
  static auto json_fields() {
    return json::fields("struct OkReply", json::req("ok", &OkReply::ok),
                        json::req("json", &OkReply::json));
  }
};
struct ErrorReply {
  bool ok = false;
  std::string error;
  static auto json_fields() {
    return json::fields("struct ErrorReply", json::req("ok", &ErrorReply::ok),
                        json::req("error", &ErrorReply::error));
  }
};

// The reply's text: `json_text` is the answer's JSON when ok, else a JSON string with the error.
inline std::string reply_text(bool ok, const std::string& json_text) {
  if (ok) return json::dump_compact(json::write(OkReply{true, json_text}));
  auto text = json::from_str<std::string>(json_text);
  return json::dump_compact(json::write(ErrorReply{false, text ? *text : json_text}));
}

// The arguments of the bridge's own calls.
struct OpenUrlArgs {
  std::string url;
  static auto json_fields() {
    return json::fields("struct OpenUrlArgs", json::def("url", &OpenUrlArgs::url, std::string()));
  }
};
struct TestEmitArgs {
  std::string event;
  std::optional<json::Value> payload;
  std::optional<uint64_t> count;  // how many times; once when absent
  static auto json_fields() {
    return json::fields(
        "struct TestEmitArgs", json::def("event", &TestEmitArgs::event, std::string()),
        json::opt("payload", &TestEmitArgs::payload), json::opt("count", &TestEmitArgs::count));
  }
};

// The arguments as the record, or none when they are not one ("" reads as {}).
template <class T>
std::optional<T> read_call_args(const std::string& args) {
  auto parsed = json::parse(args.empty() ? "{}" : args);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto r = json::read<T>(*parsed);
  if (!r) return std::nullopt;
  return std::move(r).value();
}

}  // namespace shell
