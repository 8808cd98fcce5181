#include "app/desktop.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.hpp"
#include "app/embedded_service.hpp"
#include "app/start_options.hpp"
#include "core/addresses.hpp"
#include "core/config.hpp"
#include "core/paths.hpp"
#include "core/startup_trace.hpp"
#include "files/dialogs.hpp"
#include "shell/automation.hpp"
#include "shell/menu.hpp"
#include "shell/services.hpp"
#include "shell/tray.hpp"
#include "shell/window_registry.hpp"
#include "shell/window_state.hpp"

namespace pelgo::app {
namespace {

using shell::Window;

shell::WindowOptions main_window_options() {
  auto spec = config::main_window();
  return {spec.label,  spec.url,       spec.title,      spec.width,
          spec.height, spec.min_width, spec.min_height, spec.maximized};
}

class Desktop final : public MainWindowControl {
 public:
  Desktop(std::unique_ptr<shell::Toolkit> toolkit, std::vector<std::string> argv)
      : toolkit_(std::move(toolkit)), argv_(std::move(argv)) {}

  int run(int argc, char** argv) {
    // Without a session bus there is no single instance to hand links to; run alone.
    const std::optional<bool> other = toolkit_->instance_running();
    const bool primary = !other.value_or(false);
    startup_trace::mark("session bus checked");
    // The embedded service opens its database while the toolkit starts up. An instance that
    // only hands its links to the running one must not start a second service on the same data.
    service_test_control_ =
        std::any_of(argv + 1, argv + argc, [](const char* a) { return kServiceTestControl == a; });
    if (primary && Addresses::from_environment().service.empty())
      service_start_ =
          std::async(std::launch::async, [tc = service_test_control_] { return start_embedded_service(tc); });
    toolkit_->create_application(!other.has_value());
    // The main window's page starts loading before the application registers and sets up its
    // services, so that its web process starts meanwhile.
    if (primary && toolkit_->start_early(argc, argv)) {
      const bool automation = std::any_of(
          argv + 1, argv + argc, [](const char* a) { return std::string_view(a) == "--automation"; });
      if (!prepare(automation)) return 1;
    }
    int status = toolkit_->run(
        argc, argv, [this](const std::vector<std::string>& args) { return on_command_line(args); },
        // Ended by the session or a signal: leave the same way as Quit, saving the windows' state.
        [this] { quit_with(0); });
    tray_.reset();
    badge_.reset();
    windows_.reset();
    if (service_) service_->stop();
    return exit_code_ != 0 ? exit_code_ : status;
  }

  // MainWindowControl, on the main thread.
  bool exists() const override { return main_window() != nullptr; }
  bool visible() const override { return exists() && main_window()->visible(); }
  void show_and_focus() override {
    if (Window* main = main_window()) main->show_and_focus();
  }
  void hide() override {
    if (Window* main = main_window()) main->hide();
  }
  void emit(const std::string& event) override {
    if (Window* main = main_window()) main->dispatch(event, nullptr);
  }
  void quit() override { quit_with(0); }

 private:
  Window* main_window() const { return windows_ ? windows_->find("main") : nullptr; }

  int on_command_line(const std::vector<std::string>& args) {
    StartOptions options = parse_start_options(args);
    if (!started_) {
      started_ = true;
      return start(options);
    }
    // A later start of the program: hand over its links, or just bring the window back.
    if (!options.links.empty())
      deliver_links(options.links);
    else
      show_and_focus();
    return 0;
  }

  // What the main window's page needs, and the page itself: the service's address, the
  // windows' factory and registry. False when the embedded service did not start.
  bool prepare(bool automation) {
    Addresses addresses = Addresses::from_environment();
    if (addresses.service.empty()) {
      // The instance that owned the bus name a moment ago has ended; this one is the program now.
      if (!service_start_.valid())
        service_start_ = std::async(std::launch::deferred,
                                    [tc = service_test_control_] { return start_embedded_service(tc); });
      try {
        EmbeddedService started = service_start_.get();
        service_ = std::move(started.server);
        addresses = Addresses::from_base(service_->base_url());
        addresses.launch_key = started.launch_key;
        std::fprintf(stderr, "[service] embedded studio service on %s\n", addresses.service.c_str());
        startup_trace::mark("embedded service ready");
      } catch (const std::exception& e) {
        std::fprintf(stderr, "[service] the embedded studio service did not start: %s\n", e.what());
        return false;
      }
    }

    shell::WindowFactory& factory = toolkit_->prepare_windows(
        config::content_security_policy({addresses.service, addresses.image_host, addresses.video}),
        addresses.to_json(), automation);
    state_ = std::make_unique<shell::WindowStateFile>(paths::config_dir() / ".window-state.json");
    windows_ = std::make_shared<shell::WindowRegistry>(factory, *state_, toolkit_->main_thread());
    factory.preload(main_window_options());
    addresses_ = std::move(addresses);
    return true;
  }

  int start(const StartOptions& options) {
    // Prepared already, unless the toolkit could not start before or this instance has only
    // just become the program (the one that owned the bus name has ended).
    if (!windows_ && !prepare(options.automation)) return 1;
    windows_->set_menu_handler(
        [this](const std::string& label, const menu::Item& item) { on_menu_item(label, item); });
    set_event_sink(windows_);
    if (options.automation) toolkit_->allow_automation([this] { return main_window(); });
    // The page's first call arrives through this main loop, after start() has returned and
    // the dispatcher is in place.
    windows_->create(main_window_options(), !options.hidden);
    startup_trace::mark("main window created");

    std::vector<std::string> restart_argv = {argv_.empty() ? std::string("pelgo") : argv_.front()};
    if (options.automation) restart_argv.push_back("--automation");
    badge_ = toolkit_->make_launcher_badge();
    platform_ = toolkit_->make_platform(*windows_,
                                        {options.links, restart_argv, [this](int code) { quit_with(code); },
                                         [this](std::uint64_t count) {
                                           if (badge_) badge_->set(count);
                                           if (tray_) tray_->set_badge(count);
                                         },
                                         options.automation ? &dialog_script_ : nullptr});

    files::use_platform_dialogs(*platform_);
    commands_ = build_command_registry(toolkit_->notifier());
    shell::ServiceContext sc;
    sc.platform = platform_.get();
    sc.store = std::make_shared<shell::KeyValueStore>(paths::data_dir() / "pelgo-data.json");
    sc.addresses = addresses_;
    sc.automation = options.automation;
    // End-to-end tests sign their own update packages; only an automated run may name the key.
    if (const char* key = std::getenv("PELGO_UPDATE_PUBKEY"); options.automation && key && *key)
      sc.update_public_key = key;
    shell_ = shell::build_services(sc);
    tray_ = toolkit_->make_tray(*this);
    if (options.automation)
      shell::add_automation_services(shell_, *windows_, *tray_, dialog_script_, toolkit_->main_thread());
    dispatcher_ = std::make_unique<Dispatcher>(commands_, shell_);
    windows_->set_dispatcher(dispatcher_.get());
    startup_trace::mark("services, tray and dispatcher ready");
    return 0;
  }

  void on_menu_item(const std::string& label, const menu::Item& item) {
    Window* w = windows_->find(label);
    auto edit = [w](shell::EditCommand command) {
      if (w) w->edit(command);
    };
    switch (item.kind) {
      case menu::Kind::Custom:
        for (const auto& [event, payload] : menu::events_for(item.id)) windows_->broadcast(event, payload);
        break;
      case menu::Kind::About:
        toolkit_->show_about(w);
        break;
      case menu::Kind::Quit:
        quit_with(0);
        break;
      case menu::Kind::CloseWindow:
        windows_->close(label);
        break;
      case menu::Kind::Undo:
        edit(shell::EditCommand::Undo);
        break;
      case menu::Kind::Redo:
        edit(shell::EditCommand::Redo);
        break;
      case menu::Kind::Cut:
        edit(shell::EditCommand::Cut);
        break;
      case menu::Kind::Copy:
        edit(shell::EditCommand::Copy);
        break;
      case menu::Kind::Paste:
        edit(shell::EditCommand::Paste);
        break;
      case menu::Kind::SelectAll:
        edit(shell::EditCommand::SelectAll);
        break;
      case menu::Kind::Minimize:
        if (w) w->minimize();
        break;
      case menu::Kind::Maximize:
        if (w) w->set_maximized(!w->maximized());
        break;
      case menu::Kind::FullScreen:
        if (w) w->set_fullscreen(!w->geometry().fullscreen);
        break;
      default:
        break;
    }
  }

  void deliver_links(const std::vector<std::string>& links) {
    Window* main = main_window();
    if (!main) return;
    nlohmann::json urls = links;
    main->dispatch("deep-link", urls.dump());
    main->dispatch("deep-link://new-url", urls);
    main->show_and_focus();
  }

  void quit_with(int code) {
    exit_code_ = code;
    if (windows_) windows_->save_all();
    toolkit_->quit();
  }

  std::unique_ptr<shell::Toolkit> toolkit_;  // first in, last out: everything below uses it
  std::vector<std::string> argv_;
  bool started_ = false;
  int exit_code_ = 0;
  bool service_test_control_ = false;
  std::future<EmbeddedService> service_start_;
  std::unique_ptr<service::Server> service_;
  Addresses addresses_;
  std::unique_ptr<shell::WindowStateFile> state_;
  std::shared_ptr<shell::WindowRegistry> windows_;
  shell::DialogScript dialog_script_;  // used only in an automated run
  std::unique_ptr<shell::Platform> platform_;
  Registry commands_;
  Registry shell_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<tray::Icon> tray_;
  std::unique_ptr<shell::LauncherBadge> badge_;
};

}  // namespace

int run_desktop(std::unique_ptr<shell::Toolkit> toolkit, int argc, char** argv) {
  Desktop desktop(std::move(toolkit), std::vector<std::string>(argv, argv + argc));
  return desktop.run(argc, argv);
}

}  // namespace pelgo::app
