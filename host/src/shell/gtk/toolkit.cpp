/*
 * Runs the program on GTK 3 and WebKitGTK, holding the GtkApplication, the web context and the
 * window factory that the rest of the shell works with. The application must be created before
 * windows are prepared or the main loop is run, and automation can be allowed only once the web
 * context exists. While the loop runs, command lines and termination signals come in as GLib
 * callbacks and are passed to the functions given to run(). The remaining methods make the GTK
 * versions of the tray icon, launcher badge, platform services and notifications.
 */
#include "shell/gtk/toolkit.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "core/paths.hpp"
#include "core/startup_trace.hpp"
#include "shell/gtk/asset_scheme.hpp"
#include "shell/gtk/gtk_platform.hpp"
#include "shell/gtk/launcher_badge.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/notifier.hpp"
#include "shell/gtk/rendering.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/web_window.hpp"
#include "shell/gtk/window_factory.hpp"

namespace pelgo::embedded {
const std::map<std::string, std::string_view>& icon_table();
}

namespace pelgo::shell::gtk {
namespace {

// Whether another instance already owns the application's bus name. A race with an instance
// starting at the same moment only costs that instance its early service start.
bool name_has_owner(GDBusConnection* bus) {
  // The bus daemon answers this itself, so the other instance need not respond. The wait is
  // limited to 1000 ms, and a failed call counts as "not owned".
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", std::string(config::kIdentifier).c_str()), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!reply) return false;
  gboolean owned = FALSE;
  // The "b" format writes a gboolean, which is as wide as an int, so the target must not be a C++
  // bool.
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// The embedded program icon, written where the tray can read it; also every window's icon.
std::string write_tray_icon() {
  auto dir = paths::cache_dir() / "icons";
  std::error_code ec;
  // The error code overload keeps a directory that cannot be made from throwing here.
  std::filesystem::create_directories(dir, ec);
  const auto& icons = pelgo::embedded::icon_table();
  auto it = icons.find("/pelgo.png");
  if (it != icons.end()) {
    std::ofstream out(dir / "pelgo-tray.png", std::ios::binary | std::ios::trunc);
    out.write(it->second.data(), static_cast<std::streamsize>(it->second.size()));
    gtk_window_set_default_icon_from_file((dir / "pelgo-tray.png").c_str(), nullptr);
  }
  return (dir / "pelgo-tray.png").string();
}

class GtkToolkit final : public Toolkit {
 public:
  GtkToolkit() {
    mark_main_thread();
    // Sets an environment variable that WebKit reads, so it has to come before prepare_windows()
    // makes the web context.
    choose_renderer();
  }
  ~GtkToolkit() override {
    if (app_) g_object_unref(app_);
  }

  MainThread& main_thread() override { return gtk::main_thread(); }

  // Three answers: nullopt when there is no session bus to ask, true when the name is taken, and
  // false when it is free or the query failed.
  std::optional<bool> instance_running() override {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return std::nullopt;
    bool running = name_has_owner(bus);
    g_object_unref(bus);
    return running;
  }

  void create_application(bool alone) override {
    // With this flag GApplication delivers arguments through the "command-line" signal, and the
    // arguments of a later launch arrive at the instance already running.
    GApplicationFlags flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    // A non-unique application does not claim the bus name, so this process handles its own
    // command line even when another instance is running.
    if (alone) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    app_ = gtk_application_new(std::string(config::kIdentifier).c_str(), flags);
  }

  // GtkApplication's own GTK start-up then finds GTK ready.
  bool start_early(int& argc, char**& argv) override {
    // Unlike gtk_init, the check variant returns false when no display can be opened instead of
    // ending the process. It also removes the options GTK understands from argc and argv.
    if (!gtk_init_check(&argc, &argv)) return false;
    startup_trace::mark("GTK initialised");
    return true;
  }

  // Blocks until the application quits and returns its exit status. Both callbacks are stored
  // before anything is connected, because the handlers reach them through this object. Needs
  // create_application() first.
  int run(int argc, char** argv, std::function<int(const std::vector<std::string>&)> on_command_line,
          std::function<void()> on_termination) override {
    on_command_line_ = std::move(on_command_line);
    on_termination_ = std::move(on_termination);
    g_signal_connect(app_, "command-line", G_CALLBACK(command_line), this);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
      g_unix_signal_add(
          signal,
          +[](gpointer self) -> gboolean {
            // GLib calls this from the main loop, not from inside the signal handler, so the
            // callback may allocate, lock and use GTK.
            static_cast<GtkToolkit*>(self)->on_termination_();
            // Keeps the source installed, so a second signal is delivered as well.
            return G_SOURCE_CONTINUE;
          },
          this);
    return g_application_run(G_APPLICATION(app_), argc, argv);
  }

  void quit() override { g_application_quit(G_APPLICATION(app_)); }

  // Needs app_ from create_application(). The returned factory belongs to this toolkit, so the
  // reference must not outlive it.
  WindowFactory& prepare_windows(const std::string& content_policy, const nlohmann::json& page_config,
                                 bool automation) override {
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", (paths::data_dir() / "webview").c_str(), "base-cache-directory",
        (paths::cache_dir() / "webview").c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    // The context holds its own reference to the data manager, so ours can go.
    g_object_unref(data);
    // A WebPage starts loading from the asset origin in its constructor, so the scheme has to be
    // known before the factory can make one.
    register_asset_scheme(context_, content_policy);
    windows_ = std::make_unique<GtkWindowFactory>(app_, context_, page_config, automation);
    return *windows_;
  }

  // Call after prepare_windows(), which creates context_. The function is kept rather than its
  // result, so the main window is looked up when a session asks for a view and may be made later
  // than this call.
  void allow_automation(std::function<Window*()> main_window) override {
    main_window_ = std::move(main_window);
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(
        context_, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self_ptr) {
          WebKitApplicationInfo* info = webkit_application_info_new();
          webkit_application_info_set_name(info, config::kProductName.data());
          webkit_application_info_set_version(info, config::build::kVersionMajor,
                                              config::build::kVersionMinor, config::build::kVersionPatch);
          webkit_automation_session_set_application_info(session, info);
          webkit_application_info_unref(info);
          // A session asking for a new view is given the main window's existing one, so automation
          // drives the real interface. Without a main window the answer is null.
          g_signal_connect(session, "create-web-view",
                           G_CALLBACK(+[](WebKitAutomationSession*, gpointer p) -> WebKitWebView* {
                             auto* main =
                                 dynamic_cast<WebWindow*>(static_cast<GtkToolkit*>(p)->main_window_());
                             return main ? main->view() : nullptr;
                           }),
                           self_ptr);
        }),
        this);
  }

  std::unique_ptr<tray::Icon> make_tray(MainWindowControl& main) override {
    return std::make_unique<TrayIcon>(main, write_tray_icon());
  }

  std::unique_ptr<LauncherBadge> make_launcher_badge() override {
    return std::make_unique<LauncherEntryBadge>(std::string(config::kIdentifier) + ".desktop");
  }

  std::unique_ptr<Platform> make_platform(WindowRegistry& windows, PlatformHooks hooks) override {
    return std::make_unique<GtkPlatform>(windows, std::move(hooks));
  }

  Notifier notifier() override { return desktop_notifier(); }

  void show_about(Window* parent) override {
    gtk_show_about_dialog(native_window(parent), "program-name", config::kProductName.data(), "version",
                          config::kVersion.data(), "logo-icon-name", nullptr, nullptr);
  }

 private:
  static int command_line(GApplication*, GApplicationCommandLine* cmdline, gpointer self_ptr) {
    auto* self = static_cast<GtkToolkit*>(self_ptr);
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(cmdline, &argc);
    // Copies the strings, so GLib's array can be freed before the callback runs.
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    // The signal comes once for each launch handed to this instance; only the first one marks the
    // start-up trace.
    if (!self->started_) {
      self->started_ = true;
      startup_trace::mark("GTK started");
    }
    // The result becomes the exit status of the process that was launched with these arguments.
    return self->on_command_line_(args);
  }

  GtkApplication* app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<GtkWindowFactory> windows_;
  std::function<int(const std::vector<std::string>&)> on_command_line_;
  std::function<void()> on_termination_;
  std::function<Window*()> main_window_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<Toolkit> make_toolkit() { return std::make_unique<GtkToolkit>(); }

}  // namespace pelgo::shell::gtk
