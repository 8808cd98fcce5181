/*
 * Runs the GTK application from its first argument to its exit status. run() checks the session
 * bus for another instance, starts the embedded service on a second thread and begins loading the
 * main page before the main loop is entered. The first command-line signal then leads to start(),
 * which builds the windows, services, tray and dispatcher; later ones pass on links or bring the
 * window back. quit_with() ends the loop, after which run() takes things down in a fixed order.
 * prepare() joins the two phases: it waits for the service, because the page's content policy
 * needs its address.
 */
#include "shell/gtk/desktop.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/addresses.hpp"
#include "app/commands.hpp"
#include "core/config.hpp"
#include "shell/menu.hpp"
#include "core/paths.hpp"
#include "core/service_port.hpp"
#include "core/startup_trace.hpp"
#include "shell/tray.hpp"
#include "files/dialogs.hpp"
#include "pelgo_service/server.hpp"
#include "shell/gtk/asset_scheme.hpp"
#include "shell/gtk/automation.hpp"
#include "shell/gtk/gtk_platform.hpp"
#include "shell/gtk/launcher_badge.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/menu_bar.hpp"
#include "shell/gtk/notifier.hpp"
#include "shell/gtk/rendering.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/window_manager.hpp"
#include "shell/services.hpp"
#include "shell/window_state.hpp"

namespace pelgo::embedded {
const std::map<std::string, std::string_view>& icon_table();
}

namespace pelgo::shell::gtk {
namespace {

// Parsed from the command line of every start that reaches this instance. `automation` and
// `hidden` count only for the first one; from later starts just `links` is used.
struct StartOptions {
  bool automation = false;
  bool hidden = false;
  std::vector<std::string> links;
};

constexpr std::string_view kServiceTestControl = "--service-test-control";

// The key must travel with the server: the server is started with it, and prepare() adds it to the
// addresses.
struct EmbeddedService {
  std::unique_ptr<service::Server> server;
  std::string launch_key;
};

// Runs off the main thread; an exception reaches start() through the future.
EmbeddedService start_embedded_service(bool test_control) {
  service::Options so;
  so.data_dir = paths::data_dir() / "service";
  so.test_control = test_control;
  // Made once, outside the callback, so the key handed back is the server's own whichever port it
  // ends up on.
  so.launch_key = service::make_launch_key();
  EmbeddedService out{nullptr, so.launch_key};
  service_port::listen_on_remembered_port(paths::data_dir() / "service.port", [&](int port) {
    so.port = port;
    out.server.reset();  // a server that could not listen lets go of its data first
    out.server = std::make_unique<service::Server>(so);
    out.server->start();
    // Reports the port the server says it has, not the one that was asked for.
    return out.server->port();
  });
  startup_trace::mark("embedded service listening");
  return out;
}

// Whether another instance already owns the application's bus name. A race with an instance
// starting at the same moment only costs that instance its early service start.
bool instance_running(GDBusConnection* bus) {
  // Waits at most 1000 ms. A failed or timed-out call counts as no other instance, and run() then
  // goes on as the primary one.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", std::string(config::kIdentifier).c_str()), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

bool is_deep_link(const std::string& arg) {
  const std::string prefix = std::string(config::kDeepLinkScheme) + "://";
  return arg.size() > prefix.size() && g_ascii_strncasecmp(arg.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Starts at 1 to skip the program name. An unknown argument is reported and dropped; it does not
// stop the start.
StartOptions parse_options(int argc, char** argv) {
  StartOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--automation") o.automation = true;
    else if (a == "--hidden") o.hidden = true;
    else if (a == kServiceTestControl) continue;  // read by the service start, before this

    else if (is_deep_link(a)) o.links.push_back(a);
    else std::fprintf(stderr, "[start] ignored argument '%s'\n", a.c_str());
  }
  return o;
}

// The tray is given a file path, not bytes, so the embedded image is written into the cache folder
// at each start.
std::string write_tray_icon() {
  auto dir = paths::cache_dir() / "icons";
  std::error_code ec;
  // With `ec` a failure to create the folder does not throw; an existing folder is no error.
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

// Owns the parts of the running program and is also the control over the main window that the tray
// icon is given. GTK and WebKit callbacks hold a plain pointer to it, so it must outlive the main
// loop; run_desktop() keeps it on the stack for that time.
class Desktop final : public MainWindowControl {
 public:
  explicit Desktop(std::vector<std::string> argv) : argv_(std::move(argv)) {}

  int run(int argc, char** argv) {
    mark_main_thread();
    choose_renderer();
    GApplicationFlags flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    bool primary = true;
    // Without a session bus there is no single instance to hand links to; run alone.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      // Only a hint for the early work. GApplication settles who is primary when it registers, and
      // start() copes when the two disagree.
      primary = !instance_running(bus);
      g_object_unref(bus);
    } else {
      // Tells GApplication not to look for or become a unique instance.
      flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    }
    startup_trace::mark("session bus checked");
    // The embedded service opens its database while GTK starts up. An instance that only
    // hands its links to the running one must not start a second service on the same data.
    service_test_control_ = std::any_of(argv + 1, argv + argc, [](const char* a) { return kServiceTestControl == a; });
    // A service address in the environment means that service is used and none is started here.
    // The future carries either the server or the exception to prepare().
    if (primary && Addresses::from_environment().service.empty())
      service_start_ = std::async(std::launch::async, [tc = service_test_control_] { return start_embedded_service(tc); });
    app_ = gtk_application_new(std::string(config::kIdentifier).c_str(), flags);
    // The main window's page starts loading before the application registers and sets up its
    // services, so that its web process starts meanwhile (GtkApplication's own GTK start-up
    // then finds GTK ready).
    if (primary && gtk_init_check(&argc, &argv)) {
      startup_trace::mark("GTK initialised");
      // Read from the raw arguments because the window manager needs the flag now, before the
      // command-line signal brings the parsed options. If GTK cannot start here, this step is
      // skipped and start() calls prepare() later.
      const bool automation = std::any_of(argv + 1, argv + argc, [](const char* a) { return std::string_view(a) == "--automation"; });
      if (!prepare(automation)) return 1;
    }
    // Emitted in the primary instance for its own command line and for those of later starts.
    g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
    // Ended by the session or a signal: leave the same way as Quit, saving the windows' state.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
      g_unix_signal_add(signal, +[](gpointer self) -> gboolean {
        // GLib calls this from the main loop, not inside the signal handler, so it may save files
        // and use GTK.
        static_cast<Desktop*>(self)->quit_with(0);
        return G_SOURCE_CONTINUE;
      }, this);
    int status = g_application_run(G_APPLICATION(app_), argc, argv);
    // The tray goes first because it holds a reference to this object as its window control. The
    // windows are let go before the service their pages talk to is stopped.
    tray_.reset();
    badge_.reset();
    windows_.reset();
    // Null when the service address came from the environment, or when this instance only passed
    // its command line on.
    if (service_) service_->stop();
    g_object_unref(app_);
    // A code given to quit_with() wins over the loop's status: 3 and 0 give 3. With no such code,
    // a failed start() still shows as its 1.
    return exit_code_ != 0 ? exit_code_ : status;
  }

  // MainWindowControl, on the main thread.
  bool exists() const override { return windows_ && windows_->find("main"); }
  bool visible() const override { return exists() && windows_->find("main")->visible(); }
  void show_and_focus() override {
    if (exists()) windows_->find("main")->show_and_focus();
  }
  void hide() override {
    if (exists()) windows_->find("main")->hide();
  }
  // The event goes out with a null payload, and is dropped when there is no main window.
  void emit(const std::string& event) override {
    if (exists()) windows_->find("main")->dispatch(event, nullptr);
  }
  void quit() override { quit_with(0); }

 private:
  static int on_command_line(GApplication*, GApplicationCommandLine* cmdline, gpointer self_ptr) {
    auto* self = static_cast<Desktop*>(self_ptr);
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(cmdline, &argc);
    StartOptions options = parse_options(argc, argv);
    // The argument array is a copy that belongs to the caller; parse_options() has already turned
    // what it needs into strings.
    g_strfreev(argv);
    if (!self->started_) {
      // Set before start() runs, so start() is entered at most once, even if it fails.
      self->started_ = true;
      startup_trace::mark("GTK started");
      return self->start(options);
    }
    // A later start of the program: hand over its links, or just bring the window back.
    if (!options.links.empty())
      self->deliver_links(options.links);
    else
      self->show_and_focus();
    return 0;
  }

  // What the main window's page needs, and the page itself: the service's address, the web
  // context with the asset scheme, and the window manager. False when the embedded service
  // did not start.
  bool prepare(bool automation) {
    Addresses addresses = Addresses::from_environment();
    if (addresses.service.empty()) {
      // The instance that owned the bus name a moment ago has ended; this one is the program now.
      if (!service_start_.valid())
        service_start_ = std::async(std::launch::deferred, [tc = service_test_control_] { return start_embedded_service(tc); });
      try {
        // Waits for the early start if it is still running, or runs the deferred one on this
        // thread. Either way a failure is thrown again here and handled by the same catch.
        EmbeddedService started = service_start_.get();
        service_ = std::move(started.server);
        // The address comes from the running server because its port is not known before it
        // listens.
        addresses = Addresses::from_base(service_->base_url());
        addresses.launch_key = started.launch_key;
        std::fprintf(stderr, "[service] embedded studio service on %s\n", addresses.service.c_str());
        startup_trace::mark("embedded service ready");
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[service] the embedded studio service did not start: %s\n", e.what());
        return false;
      }
    }

    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", (paths::data_dir() / "webview").c_str(), "base-cache-directory",
        (paths::cache_dir() / "webview").c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // Must come after the addresses are settled, since the policy names them, and before
    // make_page(), whose page loads through this scheme.
    register_asset_scheme(context_, config::content_security_policy(
                                        {addresses.service, addresses.image_host, addresses.video}));

    state_ = std::make_unique<WindowStateFile>(paths::config_dir() / ".window-state.json");
    // Keeps using the state file it is given here, so `state_` is created first and, being
    // declared first, destroyed later.
    windows_ = std::make_shared<WindowManager>(app_, context_, addresses.to_json(), automation, *state_);
    main_page_ = windows_->make_page(main_window_options());
    // Moved last, as the lines above still read the local copy.
    addresses_ = std::move(addresses);
    return true;
  }

  // prepare() and start() both take the options from here, so the page loaded early and the window
  // that receives it agree.
  static WindowOptions main_window_options() {
    auto spec = config::main_window();
    return {spec.label, spec.url, spec.title, spec.width, spec.height, spec.min_width, spec.min_height, spec.maximized};
  }

  // The result becomes the exit status of the command line: 0 when the program is up, 1 when
  // prepare() failed.
  int start(const StartOptions& options) {
    // Prepared already, unless GTK could not start before or this instance has only just
    // become the program (the one that owned the bus name has ended).
    if (!windows_ && !prepare(options.automation)) return 1;
    // Set before create(), so the factory is in place when the main window is built. The inner
    // lambda copies `label` because menu items are used long after the factory has returned.
    windows_->set_menu_factory([this](GtkAccelGroup* accel, const std::string& label) {
      MenuBar bar = build_menu_bar(accel, [this, label](const menu::Item& item) { on_menu_item(label, item); });
      menu_items_[label] = bar.custom_items;
      return bar.widget;
    });
    set_event_sink(windows_);
    if (options.automation) enable_automation();
    // The page's first call arrives through this main loop, after start() has returned and
    // the dispatcher is in place.
    windows_->create(main_window_options(), !options.hidden, std::move(main_page_));
    startup_trace::mark("main window created");

    // A restart repeats the program name and --automation, nothing else: "pelgo --automation
    // --hidden" becomes "pelgo --automation".
    std::vector<std::string> restart_argv = {argv_.empty() ? std::string("pelgo") : argv_.front()};
    if (options.automation) restart_argv.push_back("--automation");
    badge_ = std::make_unique<LauncherBadge>(std::string(config::kIdentifier) + ".desktop");
    // Links of the first start go to the platform and not through deliver_links(): the bridge
    // drops an event that has no listener yet, and the page may still be loading.
    platform_ = std::make_unique<GtkPlatform>(*windows_, options.links, restart_argv, [this](int code) { quit_with(code); },
                                              [this](std::uint64_t count) {
                                                // Both are checked because the callback can outlive
                                                // them: run() resets them before the platform is
                                                // destroyed. The tray is also created later than the
                                                // platform.
                                                if (badge_) badge_->set(count);
                                                if (tray_) tray_->set_badge(count);
                                              });

    files::use_platform_dialogs(*platform_);
    commands_ = build_command_registry(desktop_notifier());
    ServiceContext sc;
    sc.platform = platform_.get();
    sc.store = std::make_shared<KeyValueStore>(paths::data_dir() / "pelgo-data.json");
    sc.addresses = addresses_;
    sc.automation = options.automation;
    // End-to-end tests sign their own update packages; only an automated run may name the key.
    if (const char* key = std::getenv("PELGO_UPDATE_PUBKEY"); options.automation && key && *key)
      sc.update_public_key = key;
    shell_ = build_services(sc);
    tray_ = std::make_unique<TrayIcon>(*this, write_tray_icon());
    if (options.automation) {
      // Gives the platform a pointer to a member, which lives as long as this object.
      platform_->use_dialog_script(&dialog_script_);
      add_automation_services(
          shell_, *windows_, *tray_,
          [this](const std::string& label, const std::string& id) {
            // An unknown label adds an empty map here, and the lookup then ends in null just as
            // for an unknown id.
            auto& items = menu_items_[label];
            auto it = items.find(id);
            return it == items.end() ? nullptr : it->second;
          },
          dialog_script_);
    }
    // Built once both registries are filled, the automation entries included.
    dispatcher_ = std::make_unique<Dispatcher>(commands_, shell_);
    windows_->set_dispatcher(dispatcher_.get());
    startup_trace::mark("services, tray and dispatcher ready");
    return 0;
  }

  // Lets a WebDriver session drive the program. The session gets no new view: "create-web-view"
  // answers with the main window's own, or null when that window is gone.
  void enable_automation() {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self_ptr) {
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, config::kProductName.data());
                       webkit_application_info_set_version(info, 0, 5, 3);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer p) -> WebKitWebView* {
                                          auto* self = static_cast<Desktop*>(p);
                                          WebWindow* main = self->windows_->find("main");
                                          return main ? main->view() : nullptr;
                                        }),
                                        self_ptr);
                     }),
                     this);
  }

  void on_menu_item(const std::string& label, const menu::Item& item) {
    // Null if the window is gone, so the cases that act on a window check it first.
    WebWindow* w = windows_->find(label);
    switch (item.kind) {
      case menu::Kind::Custom:
        // One item may stand for several events, and they go to all windows, not just the one
        // whose menu was used.
        for (const auto& [event, payload] : menu::events_for(item.id)) windows_->broadcast(event, payload);
        break;
      case menu::Kind::About:
        gtk_show_about_dialog(w ? w->window() : nullptr, "program-name", config::kProductName.data(), "version",
                              config::kVersion.data(), "logo-icon-name", nullptr, nullptr);
        break;
      case menu::Kind::Quit: quit_with(0); break;
      case menu::Kind::CloseWindow: windows_->close(label); break;
      case menu::Kind::Undo: edit(w, WEBKIT_EDITING_COMMAND_UNDO); break;
      case menu::Kind::Redo: edit(w, WEBKIT_EDITING_COMMAND_REDO); break;
      case menu::Kind::Cut: edit(w, WEBKIT_EDITING_COMMAND_CUT); break;
      case menu::Kind::Copy: edit(w, WEBKIT_EDITING_COMMAND_COPY); break;
      case menu::Kind::Paste: edit(w, WEBKIT_EDITING_COMMAND_PASTE); break;
      case menu::Kind::SelectAll: edit(w, WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
      case menu::Kind::Minimize:
        if (w) gtk_window_iconify(w->window());
        break;
      case menu::Kind::Maximize:
        if (w) gtk_window_is_maximized(w->window()) ? gtk_window_unmaximize(w->window()) : gtk_window_maximize(w->window());
        break;
      case menu::Kind::FullScreen:
        // GTK 3 can be asked whether a window is maximized but not whether it is full screen, so
        // that comes from the window's own geometry record.
        if (w) w->geometry().fullscreen ? gtk_window_unfullscreen(w->window()) : gtk_window_fullscreen(w->window());
        break;
      default: break;
    }
  }

  static void edit(WebWindow* w, const char* command) {
    if (w) webkit_web_view_execute_editing_command(w->view(), command);
  }

  void deliver_links(const std::vector<std::string>& links) {
    WebWindow* main = windows_ ? windows_->find("main") : nullptr;
    if (!main) return;
    nlohmann::json urls = links;
    main->dispatch("deep-link", urls.dump());
    main->dispatch("deep-link://new-url", urls);
    main->show_and_focus();
  }

  // Saves while the windows still exist. g_application_quit() only makes the main loop end; the
  // teardown happens in run(), so this returns to its caller.
  void quit_with(int code) {
    exit_code_ = code;
    if (windows_) windows_->save_all();
    g_application_quit(G_APPLICATION(app_));
  }

  std::vector<std::string> argv_;
  GtkApplication* app_ = nullptr;
  bool started_ = false;
  int exit_code_ = 0;
  bool service_test_control_ = false;
  // Valid from the moment a start is requested until prepare() takes the result.
  std::future<EmbeddedService> service_start_;
  std::unique_ptr<service::Server> service_;
  Addresses addresses_;
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<WindowStateFile> state_;
  std::shared_ptr<WindowManager> windows_;
  std::unique_ptr<WebPage> main_page_;  // loading until the main window takes it
  DialogScript dialog_script_;  // used only in an automated run
  std::unique_ptr<GtkPlatform> platform_;
  Registry commands_;
  Registry shell_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<LauncherBadge> badge_;
  // Window label, then item id, to the widget. Refilled for a label each time its menu is built,
  // and read only by the automation lookup.
  std::map<std::string, std::map<std::string, GtkWidget*>> menu_items_;
};

}  // namespace

int run_desktop(int argc, char** argv) {
  // Copies the arguments before GTK can remove its own options from the array; start() later takes
  // the program name for a restart from this copy.
  Desktop desktop(std::vector<std::string>(argv, argv + argc));
  return desktop.run(argc, argv);
}

}  // namespace pelgo::shell::gtk
