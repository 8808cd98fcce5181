/*
 * Builds the web view of one window and starts loading its page at once. Two scripts are injected
 * into the top frame: the bridge, which carries this page's random token, and a watch that reports
 * the first painted screen. Both answer through message handlers on the content manager, which the
 * adopting window connects to. Navigation is held to the asset origin by the policy handler, and a
 * web process that ends is answered with a reload.
 */
#include "shell/gtk/web_page.hpp"

#include <cstdio>
#include <random>

#include "core/config.hpp"
#include "core/startup_trace.hpp"
#include "shell/bridge_script.hpp"
#include "shell/gtk/rendering.hpp"
#include "shell/services.hpp"

namespace pelgo::shell::gtk {
namespace {

// The interface marks each screen with a data-screen attribute. Two animation frames after the
// first mark appears, that screen has been painted; the watch then ends.
constexpr const char* kFirstPaintScript = R"((() => {
  const report = (mark) => requestAnimationFrame(() => requestAnimationFrame(() =>
    window.webkit.messageHandlers.pelgoPainted.postMessage(mark.dataset.screen)));
  const found = document.querySelector('[data-screen]');
  if (found) return report(found);
  const watch = new MutationObserver(() => {
    const mark = document.querySelector('[data-screen]');
    if (!mark) return;
    watch.disconnect();
    report(mark);
  });
  watch.observe(document.documentElement, { childList: true, subtree: true });
})())";

// Eight 32-bit values of eight hex digits each make a token of 64 characters. The zero padding
// keeps the length fixed, so 0x1f is written as "0000001f".
std::string random_token() {
  std::random_device random;
  std::string out;
  for (int i = 0; i < 8; ++i) {
    // Eight digits and the terminating NUL.
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    out += part;
  }
  return out;
}

void trace_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // Indexed by WebKitLoadEvent, so the order must follow that enumeration.
  static constexpr const char* kNames[] = {"started", "redirected", "committed", "finished"};
  startup_trace::mark(std::string("page load ") + kNames[event]);
}

// Returning FALSE leaves the decision to WebKit, as for responses and for navigation within the
// interface; TRUE means it was settled here. A request for a new window is ignored even when it
// points at the asset origin, because the exemption covers plain navigation only.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (uri.rfind(config::kAssetOrigin, 0) == 0 || uri == "about:blank"))
    return FALSE;
  // The interface never leaves its own pages: links the user follows go to the system
  // browser; navigations a script starts by itself go nowhere.
  webkit_policy_decision_ignore(decision);
  // Both conditions must hold: a clicked link that is_openable_link() rejects is dropped, as is an
  // accepted one that no user gesture started.
  if (webkit_navigation_action_is_user_gesture(action) && is_openable_link(uri))
    g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
  return TRUE;
}

}  // namespace

// The creation time is taken before any WebKit object is made, so the first-paint figure includes
// the cost of building the view. `label` has been moved from by the time the body runs, which is
// why the body reads label_.
WebPage::WebPage(WebKitWebContext* context, std::string label, const std::string& path,
                 const nlohmann::json& page_config, bool automation)
    : label_(std::move(label)), token_(random_token()), made_us_(g_get_monotonic_time()) {
  content_ = webkit_user_content_manager_new();
  // Injected at document start so that the bridge exists before the page's own scripts run, and
  // into the top frame only, so embedded frames are not given the token.
  WebKitUserScript* script = webkit_user_script_new(
      bridge_script(label_, token_, page_config).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  // Makes window.webkit.messageHandlers.pelgo available to scripts. The name has to match the
  // signal detail the window connects to.
  webkit_user_content_manager_register_script_message_handler(content_, "pelgo");
  // Runs at document end, when a screen already in the markup can be found directly; otherwise the
  // script waits for one to be added.
  WebKitUserScript* painted =
      webkit_user_script_new(kFirstPaintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, painted);
  webkit_user_script_unref(painted);
  webkit_user_content_manager_register_script_message_handler(content_, "pelgoPainted");

  // These properties can be set only during construction, hence g_object_new with all of them at
  // once.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content_, "is-controlled-by-automation", automation ? TRUE : FALSE,
                                       nullptr));
  g_object_ref_sink(view_);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  // Developer tools and console output on stdout are switched on for automated runs only.
  webkit_settings_set_enable_developer_extras(settings, automation ? TRUE : FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation ? TRUE : FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if (!has_gpu_render_node())
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer) {
                     std::fprintf(stderr, "[window] web process ended (reason %d); reloading\n",
                                  static_cast<int>(reason));
                     // The injected scripts belong to content_, so the reloaded page gets the
                     // bridge and the same token again.
                     webkit_web_view_reload(v);
                   }),
                   nullptr);
  const std::string url = std::string(config::kAssetOrigin) + path;
  // Connected before the load is requested, so that the "started" event is traced too.
  if (startup_trace::active()) g_signal_connect(view_, "load-changed", G_CALLBACK(trace_load), nullptr);
  webkit_web_view_load_uri(view_, url.c_str());
  startup_trace::mark("page load requested: " + url);
}

// Releases only the page's own references; a container that still holds the view keeps it alive by
// itself.
WebPage::~WebPage() {
  g_object_unref(view_);
  g_object_unref(content_);
}

}  // namespace pelgo::shell::gtk
