/*
 * Puts a WebPage into a GTK window with an optional menu bar, and carries traffic between the page
 * and the rest of the shell. Script messages are checked against the page's token before they
 * reach the call handler, and scripts go the other way through evaluate(). The state that ties the
 * methods together is destroyed_, set once the GTK window is gone, and last_, the geometry
 * reported when the live window cannot supply it. Closing saves the geometry first, then marks the
 * window destroyed and tells the owner.
 */
#include "shell/gtk/web_window.hpp"

#include <cstdio>

#include "core/startup_trace.hpp"
#include "shell/bridge_message.hpp"
#include "shell/gtk/menu_bar.hpp"

namespace pelgo::shell::gtk {
namespace {

// What the page timed itself (its marks, the navigation, every fetch), as [what, epoch ms] pairs.
constexpr const char* kPageTimingsScript = R"(return JSON.stringify([
  ...performance.getEntriesByType('navigation').flatMap((n) => [
    ['page: response end', n.responseEnd], ['page: DOM content loaded', n.domContentLoadedEventEnd]]),
  ...performance.getEntriesByType('resource').map((r) =>
    [`page: fetched ${r.name.replace(/^[a-z]+:\/\/[^/]+/, '')} (asked at ${Math.round(r.startTime)} ms of the page)`, r.responseEnd]),
  ...performance.getEntriesByType('mark').map((m) => [`page: ${m.name}`, m.startTime]),
].map(([what, at]) => [what, performance.timeOrigin + at]).sort((a, b) => a[1] - b[1])))";

// Prints the page's own timings, then ends the trace.
void trace_page_timings(WebKitWebView* view) {
  // Runs asynchronously: the callback comes from the main loop after this function has returned.
  // The length of -1 means the script is NUL-terminated.
  webkit_web_view_call_async_javascript_function(
      view, kPageTimingsScript, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        char* raw = value && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
        // Parsing is told not to throw; bad text gives a discarded value that fails the is_array()
        // test. A failed script is read as an empty list.
        auto entries = nlohmann::json::parse(raw ? raw : "[]", nullptr, false);
        g_free(raw);
        if (value) g_object_unref(value);
        if (entries.is_array())
          for (const auto& e : entries)
            if (e.is_array() && e.size() == 2 && e[0].is_string() && e[1].is_number())
              startup_trace::mark_at_epoch(e[1].get<double>(), e[0].get<std::string>());
        // Reached whatever the script returned, so the trace also ends when there are no timings.
        startup_trace::finish("trace ends");
      },
      nullptr);
}

}  // namespace

// view_ is read from page_, because the `page` argument has already been moved from. Taking over
// the page leaves its load undisturbed, as that began when the page was made.
WebWindow::WebWindow(GtkApplication* app, std::unique_ptr<WebPage> page, const WindowOptions& options,
                     WindowHandlers handlers)
    : label_(options.label), page_(std::move(page)), view_(page_->view()), handlers_(std::move(handlers)) {
  WebKitUserContentManager* content = page_->content();
  // The part after "::" picks the handler name the page registered. The destructor has to
  // disconnect these, since the content manager can outlive this window.
  g_signal_connect(content, "script-message-received::pelgo", G_CALLBACK(on_message), this);
  g_signal_connect(content, "script-message-received::pelgoPainted", G_CALLBACK(on_first_paint), this);
  file_drop_ = std::make_unique<FileDrop>(
      view_, [this](const std::string& event, const nlohmann::json& payload) { dispatch(event, payload); });

  window_ = gtk_application_window_new(app);
  GtkAccelGroup* accel = gtk_accel_group_new();
  GtkWidget* menu_bar = nullptr;
  // Without a handler there is no menu bar and menu_items_ stays empty, so activate_menu_item()
  // finds nothing.
  if (handlers_.menu_item) {
    // The callback holds copies of the handler and the label, so it does not depend on this
    // object.
    MenuBar bar = build_menu_bar(accel, [on_item = handlers_.menu_item,
                                         label = label_](const menu::Item& item) { on_item(label, item); });
    menu_bar = bar.widget;
    menu_items_ = std::move(bar.custom_items);
  }
  gtk_window_add_accel_group(GTK_WINDOW(window_), accel);
  // The window took its own reference when the group was added.
  g_object_unref(accel);
  gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), options.width, options.height);
  if (options.min_width > 0 || options.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = options.min_width;
    hints.min_height = options.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // The menu bar keeps its natural height, and the web view takes all the remaining space.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (menu_bar) gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  // "delete-event" comes when the user asks to close, with the widgets still intact; "destroy"
  // comes when they are being torn down. The geometry is therefore saved in the first and the
  // owner told in the second.
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  // The window is not shown yet; GTK remembers the request and applies it when the window appears.
  if (options.maximized) gtk_window_maximize(GTK_WINDOW(window_));

  // Until the window is first shown, geometry() answers from this, with the requested size instead
  // of one GTK has not settled yet.
  last_ = {0, 0, options.width, options.height, options.maximized, true, true, false};
}

// When the owner deletes a window that is still open, the handlers are disconnected before the
// widget is destroyed, so on_destroy() does not run and `closed` is not called. After a close by
// the user the widget is already gone and only the content manager's handlers remain to be
// removed.
WebWindow::~WebWindow() {
  if (!destroyed_ && window_) {
    destroyed_ = true;
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
  g_signal_handlers_disconnect_by_data(page_->content(), this);
}

// Size and position are set before maximizing or going full screen, so that the window has a
// normal size to return to. Keeping `g` in last_ makes geometry() report it while the window is
// still hidden.
void WebWindow::restore(const WindowGeometry& g) {
  gtk_window_resize(GTK_WINDOW(window_), g.width, g.height);
  gtk_window_move(GTK_WINDOW(window_), g.x, g.y);
  gtk_window_set_decorated(GTK_WINDOW(window_), g.decorated);
  if (g.maximized) gtk_window_maximize(GTK_WINDOW(window_));
  if (g.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window_));
  last_ = g;
}

// Starts from last_ and overwrites only what the live window can tell. A window made at 1200 by
// 800 and then maximized still reports 1200 by 800, with `maximized` set. last_ itself changes
// only in the constructor, restore(), hide() and on_delete().
WindowGeometry WebWindow::geometry() const {
  if (destroyed_) return last_;
  WindowGeometry g = last_;
  // A hidden window keeps what it had when it was hidden.
  g.visible = gtk_widget_get_visible(window_);
  if (!g.visible) return g;
  GtkWindow* w = GTK_WINDOW(window_);
  g.maximized = gtk_window_is_maximized(w);
  g.decorated = gtk_window_get_decorated(w);
  // Null until the window is realized, in which case it is reported as not full screen.
  GdkWindow* gdk = gtk_widget_get_window(window_);
  g.fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  // A maximized or full-screen window keeps the size it had before, to return to.
  if (!g.maximized && !g.fullscreen && gtk_widget_get_realized(window_)) {
    gtk_window_get_position(w, &g.x, &g.y);
    gtk_window_get_size(w, &g.width, &g.height);
  }
  return g;
}

// Fire and forget: with no callback, neither the script's result nor its errors come back. After
// the window is destroyed the call does nothing.
void WebWindow::evaluate(const std::string& script) {
  if (destroyed_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

// A destroyed window, or one without a title, gives an empty string, because a std::string must
// not be built from a null pointer.
std::string WebWindow::title() const {
  const char* title = destroyed_ ? nullptr : gtk_window_get_title(GTK_WINDOW(window_));
  return title ? title : "";
}

void WebWindow::set_title(const std::string& title) {
  if (!destroyed_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void WebWindow::minimize() {
  if (!destroyed_) gtk_window_iconify(GTK_WINDOW(window_));
}

bool WebWindow::maximized() const { return !destroyed_ && gtk_window_is_maximized(GTK_WINDOW(window_)); }

void WebWindow::set_maximized(bool maximized) {
  if (destroyed_) return;
  maximized ? gtk_window_maximize(GTK_WINDOW(window_)) : gtk_window_unmaximize(GTK_WINDOW(window_));
}

void WebWindow::set_fullscreen(bool fullscreen) {
  if (destroyed_) return;
  fullscreen ? gtk_window_fullscreen(GTK_WINDOW(window_)) : gtk_window_unfullscreen(GTK_WINDOW(window_));
}

void WebWindow::edit(EditCommand command) {
  // Indexed by the value of EditCommand, so the entries must stay in that enumeration's order; a
  // new command needs its entry here.
  static constexpr const char* kCommands[] = {
      WEBKIT_EDITING_COMMAND_UNDO, WEBKIT_EDITING_COMMAND_REDO,  WEBKIT_EDITING_COMMAND_CUT,
      WEBKIT_EDITING_COMMAND_COPY, WEBKIT_EDITING_COMMAND_PASTE, WEBKIT_EDITING_COMMAND_SELECT_ALL};
  webkit_web_view_execute_editing_command(view_, kCommands[static_cast<int>(command)]);
}

// Activates the real menu widget, so the item takes the same path as a choice made by the user.
// False means the id is unknown or the window is gone; the stored widgets belong to the menu bar
// and must not be touched after that.
bool WebWindow::activate_menu_item(const std::string& id) {
  auto it = menu_items_.find(id);
  if (destroyed_ || it == menu_items_.end()) return false;
  gtk_menu_item_activate(GTK_MENU_ITEM(it->second));
  return true;
}

void WebWindow::drop_files(const std::vector<std::string>& paths,
                           std::optional<std::pair<int, int>> position) {
  GtkWidget* view = GTK_WIDGET(view_);
  // Without a position the drop lands in the middle of the view: at 800 by 600 that is (400, 300).
  auto [x, y] = position.value_or(
      std::pair{gtk_widget_get_allocated_width(view) / 2, gtk_widget_get_allocated_height(view) / 2});
  file_drop_->perform(paths, x, y);
}

bool WebWindow::visible() const { return !destroyed_ && gtk_widget_get_visible(window_); }

// Also brings back a hidden or minimized window. The widgets are shown first, and focus goes to
// the web view last, so that typing reaches the page.
void WebWindow::show_and_focus() {
  if (destroyed_) return;
  gtk_widget_show_all(window_);
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void WebWindow::hide() {
  if (destroyed_) return;
  // Read before hiding, because geometry() asks the widget only while it is visible. A second
  // hide() skips this and keeps the values of the first.
  if (gtk_widget_get_visible(window_)) last_ = geometry();
  last_.visible = false;
  gtk_widget_hide(window_);
}

// Turns the script value into JSON and lets read_bridge_message() judge it by the page's token and
// the view's current address. Rejected messages are logged and dropped with no reply to the page.
void WebWindow::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* raw = jsc_value_to_json(value, 0);
  // Unreadable text gives a discarded value instead of an exception, which must not pass through
  // GLib's C code.
  auto message = nlohmann::json::parse(raw ? raw : "null", nullptr, false);
  g_free(raw);
  BridgeMessage read =
      read_bridge_message(message, self->page_->token(), webkit_web_view_get_uri(self->view_));
  switch (read.verdict) {
    case BridgeMessage::Verdict::Malformed:
      std::fprintf(stderr, "[bridge] ignored a malformed message from '%s'\n", self->label_.c_str());
      return;
    case BridgeMessage::Verdict::NotFromTopFrame:
      std::fprintf(stderr, "[bridge] refused a message to '%s' that is not from the interface's top frame\n",
                   self->label_.c_str());
      return;
    case BridgeMessage::Verdict::Call:
      // `call` is dereferenced only under this verdict, and is moved out because `read` is not
      // used again.
      self->handlers_.call(self->label_, std::move(*read.call));
      return;
  }
}

// One line per loaded page, so the start-up time can be followed in the log.
void WebWindow::on_first_paint(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  char* screen = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  // The clock counts microseconds, so a difference of 1250000 is printed as 1250 ms. A missing or
  // empty screen name is printed as "page".
  std::fprintf(stderr, "[window] '%s' first paint (%s) %lld ms after the window was made\n",
               self->label_.c_str(), screen && *screen ? screen : "page",
               static_cast<long long>((g_get_monotonic_time() - self->page_->made_us()) / 1000));
  // Only the main window's first paint goes on to collect the page timings, and that ends the
  // start-up trace.
  if (self->label_ == "main" && startup_trace::active()) {
    startup_trace::mark(std::string("first paint of ") + (screen ? screen : "page"));
    trace_page_timings(self->view_);
  }
  g_free(screen);
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  // The last chance to read the live window: once it is destroyed, geometry() returns last_
  // unchanged, and on_destroy() passes the same value to the owner.
  self->last_ = self->geometry();
  return FALSE;  // let it close
}

void WebWindow::on_destroy(GtkWidget*, gpointer self_ptr) {
  auto* self = static_cast<WebWindow*>(self_ptr);
  if (self->destroyed_) return;
  // Set before the owner is told, so that calls the handler makes on this window, such as
  // set_title() or hide(), return without touching the dying widget. The handler comes last
  // because nothing here uses the object after it.
  self->destroyed_ = true;
  self->handlers_.closed(*self, self->last_);
}

// Null in, null out: dynamic_cast accepts a null pointer, and a Window of another kind gives null
// too. GTK takes that as "no parent" for a dialog.
GtkWindow* native_window(Window* window) {
  auto* web = dynamic_cast<WebWindow*>(window);
  return web ? web->window() : nullptr;
}

}  // namespace pelgo::shell::gtk
