#include "shell/bridge.hpp"

#include <time.h>

#include <cstdio>

#include "commands/dispatch.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"
#include "core/uuid.hpp"
#include "platform/events.hpp"
#include "platform/opener.hpp"
#include "platform/runtime.hpp"
#include "shell/auth_popup.hpp"
#include "shell/bridge_message.hpp"
#include "shell/bridge_script.hpp"
#include "shell/context.hpp"
#include "shell/main_thread.hpp"

namespace shell {

// A pending answer to one page message; answered once, on the main thread.
struct Bridge::Reply {
  // Both are owned references, since the answer may come long after the signal handler has
  // returned.
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bool done = false;

  Reply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  // The last holder may be a worker thread; WebKit objects are released on the main thread.
  ~Reply() {
    // Copies the pointers, because this object is already gone when a posted release runs.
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
    std::string envelope = reply_text(ok, json_text);
    JSCValue* value = jsc_value_new_from_json(context, envelope.c_str());
    if (!value) value = jsc_value_new_null(context);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
  void ok_null() { answer(true, "null"); }
  void error(const std::string& text) { answer(false, json::dump_compact(json::Out(text))); }
};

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
  return shell::open_auth_popup_on_main(url, std::move(on_navigation));
}

void MainHandle::close_auth_popup() {
  shell::close_auth_popup_on_main();
}

// Must run before the page loads: the script is injected at document start and defines nothing if
// the handler is missing.
void Bridge::attach(WebKitUserContentManager* content_manager) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager,
                                                                         kBridgeHandler, nullptr);
  // The handler's name is the signal's detail, so on_message gets only this handler's messages.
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
  // The old page's subscriptions and held events go at once. Until the new document sends its
  // first accepted message, doc_ is empty and events are dropped.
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
  // The message counts as handled even if its answer is still to come through the reference in
  // Reply.
  return TRUE;
}

void Bridge::handle_message(const std::string& text, std::shared_ptr<Reply> reply) {
  std::optional<BridgeMessage> msg = read_message(text);
  // Only the page script of the main view's top frame knows the token, and only while that view
  // shows our own scheme does it speak for the launcher.
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  std::string scheme_prefix = std::string(kScheme) + ":";
  if (!msg || msg->t != token_ || !uri ||
      std::string_view(uri).substr(0, scheme_prefix.size()) != scheme_prefix) {
    reply->error("bridge message refused");
    return;
  }
  if (msg->d != doc_) reset_document(msg->d);

  const std::string& kind = msg->kind;
  if (kind == "invoke") {
    invoke(msg->name, std::move(msg->args), std::move(reply));
  } else if ((kind == "listen" || kind == "unlisten") && msg->id) {
    if (kind == "listen")
      subscriptions_[*msg->id] = msg->event;
    else
      subscriptions_.erase(*msg->id);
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
    auto call = read_call_args<OpenUrlArgs>(args);
    auto opened = platform::open_url(call ? call->url : "");
    if (opened)
      reply->ok_null();
    else
      reply->error(opened.error().text());
    return;
  }
  if (options_.test_hooks && name == "test:emit") {
    // Emits {event, payload} from a worker thread, as a command's task would; `count` times
    // when it is given, as a game's flood of output would.
    auto call = read_call_args<TestEmitArgs>(args);
    if (!call) return reply->error("test:emit needs {event, payload}");
    std::string event = call->event;
    json::Out out = call->payload ? json::to_out(*call->payload) : json::Out();
    uint64_t times = call->count.value_or(1);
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
  // With "game:exit" subscribed under 1 and 3, document "ab" and payload 0, the result is
  // window.__zarviDeliver("ab","game:exit",0,[1,3]);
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
  // Receivers are fixed now, even if the script is held: a later subscription does not get this
  // event.
  std::string js = delivery_script(event, payload_json);
  if (js.empty()) return;
  if (ready_)
    evaluate(js);
  else
    held_.push_back(std::move(js));
}

void Bridge::deliver_batch(std::vector<StreamEvent> batch, std::function<void()> done) {
  // Every way out calls `done`, at once or after the script has run, because the stream waits for
  // it.
  if (!view_ || doc_.empty()) return done();
  std::string js;
  // The batch becomes one script, in order, so the page is entered once rather than once per
  // event.
  for (const auto& e : batch) js += delivery_script(e.event, e.payload_json);
  if (js.empty()) return done();
  if (!ready_) {
    held_.push_back(std::move(js));
    return done();
  }
  evaluate(js, std::move(done));  // the next batch once the page has run this one
}

// Leaves ready_noted_ alone, as that flag outlasts the document.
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
    // The C callback carries only a pointer, so the function moves to the heap; the callback runs
    // and deletes it.
    data = new std::function<void()>(std::move(done));
    finished = [](GObject* view, GAsyncResult* result, gpointer user) {
      GError* error = nullptr;
      JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
      if (value) g_object_unref(value);
      // A script error is discarded and the function still runs, so a failed batch does not hold
      // up the next.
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
  // Set before the file is opened, so a failed write is not retried by a later page.
  ready_noted_ = true;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 12 s and 5 ns give 12000000005.
  long long ns = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  if (FILE* f = std::fopen(options_.ready_file.c_str(), "w")) {
    std::fprintf(f, "%lld\n", ns);
    std::fclose(f);
  }
}

}  // namespace shell
