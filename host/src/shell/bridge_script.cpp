/*
 * Builds the JavaScript that the host runs in a page: the bridge object itself, and the short
 * scripts that settle a call or deliver an event. The page's invoke() stores a promise under a new
 * id, and the script from resolve_script() later finds it by that id.
 */
#include "shell/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace pelgo::shell {
namespace {

// ensure_ascii keeps U+2028/U+2029 and friends out of the script source.
std::string js_string(const std::string& s) {
  // Invalid UTF-8 is replaced with U+FFFD instead of making dump() throw.
  return nlohmann::json(s).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// A second injection returns at once, so pending calls and listeners survive it. The token stays
// in a closure variable, off the public object. listen() wraps the handler in its own entry, so a
// handler added twice is called twice and each returned function removes just its own entry.
// __dispatch walks a copy of the set, so a handler may add or remove listeners meanwhile.
constexpr const char* kBridge = R"JS(
(function () {
  if (window.__PELGO__) return;
  var token = __TOKEN__;
  var nextId = 1;
  var pending = new Map();
  var listeners = new Map();
  function post(message) { window.webkit.messageHandlers.pelgo.postMessage(message); }
  Object.defineProperty(window, '__PELGO__', { value: Object.freeze({
    label: __LABEL__,
    config: Object.freeze(__CONFIG__),
    invoke: function (cmd, args) {
      return new Promise(function (resolve, reject) {
        var id = nextId++;
        pending.set(id, { resolve: resolve, reject: reject });
        try { post({ id: id, cmd: String(cmd), args: args === undefined ? {} : args, token: token }); }
        catch (e) { pending.delete(id); reject(String(e && e.message || e)); }
      });
    },
    listen: function (event, handler) {
      var set = listeners.get(event);
      if (!set) { set = new Set(); listeners.set(event, set); }
      var entry = { handler: handler };
      set.add(entry);
      return function () { set.delete(entry); };
    },
    __resolve: function (id, ok, value) {
      var call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(value); else call.reject(value);
    },
    __dispatch: function (event, payload) {
      var set = listeners.get(event);
      if (!set) return;
      Array.from(set).forEach(function (entry) {
        try { entry.handler(payload); } catch (e) { console.error('[bridge] listener of ' + event + ' failed', e); }
      });
    }
  }), configurable: false, writable: false });
})();
)JS";

}  // namespace

std::string bridge_script(const std::string& window_label, const std::string& token,
                          const nlohmann::json& config) {
  std::string script = kBridge;
  // Each marker must stay in the template: without it find() gives npos and replace() throws
  // std::out_of_range.
  for (const auto& [marker, value] :
       {std::pair<std::string, std::string>{"__LABEL__", js_string(window_label)},
        {"__TOKEN__", js_string(token)},
        {"__CONFIG__", config.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)}})
    script.replace(script.find(marker), marker.size(), value);
  return script;
}

// `value_json` goes in unquoted, so it must already be serialised: (7, true, "null") ends in
// `__resolve(7,true,null);`. The `&&` makes the script do nothing in a page without the bridge.
std::string resolve_script(long long id, bool ok, const std::string& value_json) {
  return "window.__PELGO__&&window.__PELGO__.__resolve(" + std::to_string(id) + "," +
         (ok ? "true" : "false") + "," + value_json + ");";
}

std::string dispatch_script(const std::string& event, const std::string& payload_json) {
  return "window.__PELGO__&&window.__PELGO__.__dispatch(" + js_string(event) + "," + payload_json + ");";
}

}  // namespace pelgo::shell
