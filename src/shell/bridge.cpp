#include "shell/bridge.hpp"

#include <time.h>

#include <cstdio>

#include "commands/dispatch.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"
#include "core/json_surrogates.hpp"
#include "core/uuid.hpp"
#include "platform/events.hpp"
#include "platform/opener.hpp"
#include "platform/runtime.hpp"
#include "shell/auth_popup.hpp"
#include "shell/bridge_script.hpp"
#include "shell/context.hpp"
#include "shell/main_thread.hpp"

namespace webview {

// A pending answer to one page message; answered once, on the main thread.
struct Bridge::Reply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bool done = false;

  Reply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  // The last holder may be a worker thread; WebKit objects are released on the main thread.
  ~Reply() {
    auto release = [r = reply, c = context] {
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    };
    if (g_main_context_is_owner(g_main_context_default()))
      release();
    else
      post_to_main(release);
  }

  // `json_text` is the value's JSON when ok, else a JSON string with the error text.
  void answer(bool ok, const std::string& json_text) {
    if (done) return;
    done = true;
    // A value travels as its JSON text, parsed by the page script: an object handed over as a
    // value would reach the page with its keys in another order than the document's.
    std::string envelope =
        ok ? "{\"ok\":true,\"json\":" + json::dump_compact(json::Out(json_text)) + "}"
           : "{\"ok\":false,\"error\":" + json_text + "}";
    JSCValue* value = jsc_value_new_from_json(context, envelope.c_str());
    if (!value) value = jsc_value_new_null(context);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
  void ok_null() { answer(true, "null"); }
  void error(const std::string& text) { answer(false, json::dump_compact(json::Out(text))); }
};

namespace {

std::string string_member(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  return m && m->is_string() ? m->s : std::string();
}

}  // namespace

Bridge::Bridge(const AppState& state, BridgeOptions options)
    : state_(state),
      options_(std::move(options)),
      token_(uuid::random_hex(16)),
      handle_(std::make_shared<MainHandle>(this)),
      stream_([this](std::vector<StreamEvent> batch, std::function<void()> done) {
        deliver_batch(std::move(batch), std::move(done));
      }) {}

void MainHandle::emit(std::string_view event, const json::Out& payload) {
  // The game's output comes in floods: it goes in batches, behind the answers and the input.
  // Its end (game:exit) follows its last lines.
  if (event == events::kGameLog || event == events::kGameExit) {
    bridge_->stream().push({std::string(event), json::dump_compact(payload)});
    return;
  }
  post_to_main([bridge = bridge_, event = std::string(event), text = json::dump_compact(payload)] {
    bridge->deliver(event, text);
  });
}

Status MainHandle::open_auth_popup(const std::string& url, NavigationFilter on_navigation) {
  return webview::open_auth_popup_on_main(url, std::move(on_navigation));
}

void MainHandle::close_auth_popup() {
  webview::close_auth_popup_on_main();
}

void Bridge::attach(WebKitUserContentManager* content_manager) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager,
                                                                         kBridgeHandler, nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  g_signal_connect(content_manager, signal.c_str(), G_CALLBACK(on_message), this);
  std::string source = bridge_script(token_, state_.endpoints->to_json());
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager, script);
  webkit_user_script_unref(script);
}

void Bridge::set_main_view(WebKitWebView* view) {
  view_ = view;
  reset_document("");
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

void Bridge::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* bridge = static_cast<Bridge*>(self);
  if (view == bridge->view_ && event == WEBKIT_LOAD_STARTED) bridge->reset_document("");
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
  auto* bridge = static_cast<Bridge*>(self);
  auto pending = std::make_shared<Reply>(reply, jsc_value_get_context(message));
  if (!jsc_value_is_string(message)) {
    pending->error("invalid bridge message");
    return TRUE;
  }
  char* text = jsc_value_to_string(message);
  std::string copy(text ? text : "");
  g_free(text);
  bridge->handle_message(copy, std::move(pending));
  return TRUE;
}

void Bridge::handle_message(const std::string& text, std::shared_ptr<Reply> reply) {
  // A name or argument with a lone surrogate still gets its usual answer.
  auto parsed = json::parse(json::replace_lone_surrogates(text));
  // Only the page script of the main view's top frame knows the token, and only while that view
  // shows our own scheme does it speak for the launcher.
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  std::string scheme_prefix = std::string(kScheme) + ":";
  if (!parsed || !parsed->is_object() || string_member(*parsed, "t") != token_ || !uri ||
      std::string_view(uri).substr(0, scheme_prefix.size()) != scheme_prefix) {
    reply->error("bridge message refused");
    return;
  }
  const json::Value& msg = *parsed;
  std::string doc = string_member(msg, "d");
  if (doc != doc_) reset_document(doc);

  std::string kind = string_member(msg, "kind");
  const json::Value* id = msg.find("id");
  if (kind == "invoke") {
    invoke(string_member(msg, "name"), string_member(msg, "args"), std::move(reply));
  } else if ((kind == "listen" || kind == "unlisten") && id && id->type == json::Type::UInt) {
    if (kind == "listen")
      subscriptions_[id->u] = string_member(msg, "event");
    else
      subscriptions_.erase(id->u);
    reply->ok_null();
  } else if (kind == "ready") {
    ready_ = true;
    std::vector<std::string> held;
    held.swap(held_);
    for (const auto& js : held) evaluate(js);
    reply->ok_null();
    note_ready();
  } else {
    reply->error("invalid bridge message");
  }
}

void Bridge::invoke(const std::string& name, std::string args, std::shared_ptr<Reply> reply) {
  if (name == "plugin:opener|open_url") {
    auto parsed = json::parse(args.empty() ? "{}" : args);
    std::string url = parsed && parsed->is_object() ? string_member(*parsed, "url") : "";
    auto opened = platform::open_url(url);
    if (opened)
      reply->ok_null();
    else
      reply->error(opened.error().text());
    return;
  }
  if (options_.test_hooks && name == "test:emit") {
    // Emits {event, payload} from a worker thread, as a command's task would; `count` times
    // when it is given, as a game's flood of output would.
    auto parsed = json::parse(args.empty() ? "{}" : args);
    if (!parsed || !parsed->is_object()) return reply->error("test:emit needs {event, payload}");
    std::string event = string_member(*parsed, "event");
    const json::Value* payload = parsed->find("payload");
    json::Out out = payload ? json::to_out(*payload) : json::Out();
    const json::Value* count = parsed->find("count");
    uint64_t times = count && count->type == json::Type::UInt ? count->u : 1;
    platform::Runtime::global().spawn([handle = handle_, event, out, times] {
      for (uint64_t i = 0; i < times; ++i) handle->emit(event, out);
    });
    reply->ok_null();
    return;
  }
  commands::Call call{
      name, std::move(args), [reply](bool ok, std::string json_text) {
        post_to_main([reply, ok, text = std::move(json_text)] { reply->answer(ok, text); });
      }};
  if (!commands::dispatch_command(std::move(call), state_, handle_))
    reply->error("Command " + name + " not found");
}

std::string Bridge::delivery_script(const std::string& event,
                                    const std::string& payload_json) const {
  std::string ids;
  for (const auto& [id, name] : subscriptions_) {
    if (name != event) continue;
    if (!ids.empty()) ids += ",";
    ids += std::to_string(id);
  }
  if (ids.empty()) return {};
  return std::string("window.") + kDeliverFunction + "(" + json::dump_compact(json::Out(doc_)) +
         "," + json::dump_compact(json::Out(event)) + "," + payload_json + ",[" + ids + "]);";
}

void Bridge::deliver(const std::string& event, const std::string& payload_json) {
  if (!view_ || doc_.empty()) return;
  std::string js = delivery_script(event, payload_json);
  if (js.empty()) return;
  if (ready_)
    evaluate(js);
  else
    held_.push_back(std::move(js));
}

void Bridge::deliver_batch(std::vector<StreamEvent> batch, std::function<void()> done) {
  if (!view_ || doc_.empty()) return done();
  std::string js;
  for (const auto& e : batch) js += delivery_script(e.event, e.payload_json);
  if (js.empty()) return done();
  if (!ready_) {
    held_.push_back(std::move(js));
    return done();
  }
  evaluate(js, std::move(done));  // the next batch once the page has run this one
}

void Bridge::reset_document(const std::string& doc) {
  doc_ = doc;
  ready_ = false;
  subscriptions_.clear();
  held_.clear();
}

void Bridge::evaluate(const std::string& js, std::function<void()> done) {
  GAsyncReadyCallback finished = nullptr;
  gpointer data = nullptr;
  if (done) {
    data = new std::function<void()>(std::move(done));
    finished = [](GObject* view, GAsyncResult* result, gpointer user) {
      GError* error = nullptr;
      JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
      if (value) g_object_unref(value);
      if (error) g_error_free(error);
      auto* fn = static_cast<std::function<void()>*>(user);
      (*fn)();
      delete fn;
    };
  }
  webkit_web_view_evaluate_javascript(view_, js.c_str(), static_cast<gssize>(js.size()), nullptr,
                                      "zarvi://internal/event.js", nullptr, finished, data);
}

void Bridge::note_ready() {
  if (ready_noted_ || options_.ready_file.empty()) return;
  ready_noted_ = true;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  long long ns = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  if (FILE* f = std::fopen(options_.ready_file.c_str(), "w")) {
    std::fprintf(f, "%lld\n", ns);
    std::fclose(f);
  }
}

}  // namespace webview
