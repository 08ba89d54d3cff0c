#include "shell/bridge_script.hpp"

#include "core/text.hpp"

namespace shell {
namespace {

// `doc` is drawn anew for each document, which lets deliver ignore script meant for an earlier
// page. listen stores its entry before sending and removes it if the back end refuses. `post` is
// bound before the page's own scripts run, so later changes to window.webkit do not affect it.
constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  const TOKEN = "@TOKEN@";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zarvi;
  if (!handler || window.zarvi) return;
  const post = handler.postMessage.bind(handler);
  const doc = (crypto.randomUUID && crypto.randomUUID()) || String(Math.random()).slice(2);
  const subscriptions = new Map();
  let nextId = 1;

  const errorText = (err) => (err && typeof err === "object" && "message" in err ? String(err.message) : String(err));

  async function send(message) {
    let envelope;
    try {
      envelope = await post(JSON.stringify(Object.assign({ t: TOKEN, d: doc }, message)));
    } catch (err) {
      throw errorText(err);
    }
    if (!envelope || envelope.ok !== true) throw envelope ? String(envelope.error) : "no answer";
    if (typeof envelope.json === "string") return JSON.parse(envelope.json);
    return envelope.value === undefined ? null : envelope.value;
  }

  function invoke(name, args) {
    let text;
    try {
      text = JSON.stringify(args === undefined || args === null ? {} : args);
    } catch (err) {
      return Promise.reject(errorText(err));
    }
    return send({ kind: "invoke", name: String(name), args: text });
  }

  async function listen(event, fn) {
    const id = nextId++;
    const name = String(event);
    const entry = { event: name, handler: fn, active: false };
    subscriptions.set(id, entry);
    try {
      await send({ kind: "listen", event: name, id });
    } catch (err) {
      subscriptions.delete(id);
      throw err;
    }
    entry.active = true;
    let removed = false;
    return async () => {
      if (removed) return;
      removed = true;
      subscriptions.delete(id);
      await send({ kind: "unlisten", event: name, id });
    };
  }

  function deliver(docId, event, payload, ids) {
    if (docId !== doc) return;
    for (const id of ids) {
      const entry = subscriptions.get(id);
      if (!entry || !entry.active || entry.event !== event) continue;
      try {
        entry.handler({ event, payload, id });
      } catch (err) {
        console.error(err);
      }
    }
  }

  Object.defineProperty(window, "__ZARVI_ENDPOINTS__", {
    value: Object.freeze(@ENDPOINTS@),
    writable: false,
    configurable: false,
  });
  Object.defineProperty(window, "@DELIVER@", { value: deliver, writable: false, configurable: false });
  Object.defineProperty(window, "zarvi", {
    value: Object.freeze({ invoke, listen, open: (url) => invoke("plugin:opener|open_url", { url: String(url) }) }),
    writable: false,
    configurable: false,
    enumerable: true,
  });

  const ready = () => send({ kind: "ready" }).catch(() => {});
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", ready, { once: true });
  else ready();
})();
)JS";

}  // namespace

std::string bridge_script(std::string_view token, std::string_view endpoints_json) {
  std::string s(kTemplate);
  text::replace_all(s, "@ENDPOINTS@", endpoints_json);
  text::replace_all(s, "@TOKEN@", token);
  text::replace_all(s, "@DELIVER@", kDeliverFunction);
  return s;
}

}  // namespace shell
