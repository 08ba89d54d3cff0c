#pragma once
// The back end's side of the page bridge: the message handler that receives the page's calls,
// the replies, the page's event subscriptions, and the delivery of events to the main view.
// Everything here runs on the GTK main thread; MainHandle::emit may be called from any thread.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app_handle.hpp"
#include "shell/event_stream.hpp"
#include "state/app_state.hpp"

namespace shell {

struct BridgeOptions {
  // Accept the "test:emit" call (automation runs with ZARVI_TEST_HOOKS=1 only).
  bool test_hooks = false;
  // Write the monotonic time of the first ready handshake here (the start-up benchmark).
  std::string ready_file;
};

class Bridge;

// What the window layer gives commands (AppHandle): events to the main view's page. Calls that
// open windows of the application belong here too; each marshals its work to the main thread.
class MainHandle : public AppHandle {
 public:
  explicit MainHandle(Bridge* bridge) : bridge_(bridge) {}
  // Any thread: the event reaches the main view's page on the main thread.
  void emit(std::string_view event, const json::Out& payload) override;
  // The sign-in window, opened and closed on the main thread.
  Status open_auth_popup(const std::string& url, NavigationFilter on_navigation) override;
  void close_auth_popup() override;

 private:
  Bridge* bridge_;  // lives as long as the process
};

class Bridge {
 public:
  Bridge(const AppState& state, BridgeOptions options);

  // Registers the message handler and the page script on the main view's content manager.
  void attach(WebKitUserContentManager* content_manager);
  // The view whose page receives the events; the bridge follows its loads.
  void set_main_view(WebKitWebView* view);

  // The handle passed to commands: its emit reaches the main view's page.
  std::shared_ptr<AppHandle> handle() const { return handle_; }

  // Main thread: hands an event to the page's subscriptions to it.
  void deliver(const std::string& event, const std::string& payload_json);
  // The game's output stream (any thread may push to it).
  EventStream& stream() { return stream_; }

 private:
  struct Reply;
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  void handle_message(const std::string& text, std::shared_ptr<Reply> reply);
  void invoke(const std::string& name, std::string args, std::shared_ptr<Reply> reply);
  void reset_document(const std::string& doc);
  // The calls that hand `event` to its subscriptions; empty when it has none.
  std::string delivery_script(const std::string& event, const std::string& payload_json) const;
  void deliver_batch(std::vector<StreamEvent> batch, std::function<void()> done);
  void evaluate(const std::string& js, std::function<void()> done = {});
  void note_ready();

  const AppState& state_;
  BridgeOptions options_;
  std::string token_;
  std::shared_ptr<AppHandle> handle_;
  WebKitWebView* view_ = nullptr;
  // The document currently shown (chosen by its page script), whether it said it is ready, its
  // subscriptions (number -> event name) and the events held until it is ready.
  std::string doc_;
  bool ready_ = false;
  bool ready_noted_ = false;
  std::map<uint64_t, std::string> subscriptions_;
  std::vector<std::string> held_;
  EventStream stream_;
};

}  // namespace shell
