#pragma once
// The primitives of a desktop backend (shell/gtk/ on this build) that the program's
// composition in app/ drives: the application and its main loop, the web views' windows,
// the tray, the launcher badge, notifications and the Platform. Everything that decides what
// to make and when lives above this line.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/dialog_script.hpp"
#include "shell/main_thread.hpp"
#include "shell/notification_command.hpp"
#include "shell/platform.hpp"
#include "shell/tray.hpp"
#include "shell/window.hpp"
#include "shell/window_registry.hpp"

namespace pelgo::shell {

// The count on the application's launcher icon; 0 hides it. Main thread.
class LauncherBadge {
 public:
  virtual ~LauncherBadge() = default;
  virtual void set(std::uint64_t count) = 0;
};

// What the backend's Platform hands back to the composition.
struct PlatformHooks {
  std::vector<std::string> start_urls;            // deep links the program was started with
  std::vector<std::string> restart_argv;          // the arguments a restart starts the program with
  std::function<void(int)> quit;                  // ends the program with this code (main thread)
  std::function<void(std::uint64_t)> show_badge;  // the badge count wherever it shows (main thread)
  DialogScript* dialog_script = nullptr;          // automated runs: dialogs take its answers while it has any
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  virtual MainThread& main_thread() = 0;

  // Whether another instance of the program owns the application's name on the session bus;
  // nullopt without a session bus, where there is no single instance and this one runs alone.
  virtual std::optional<bool> instance_running() = 0;
  // Before anything below. `alone`: not a single instance.
  virtual void create_application(bool alone) = 0;
  // Starts the toolkit before the application runs, so that a page can start loading
  // meanwhile; false where it cannot start yet.
  virtual bool start_early(int& argc, char**& argv) = 0;
  // Runs the main loop until quit(). `on_command_line` gets the arguments of this start and of
  // every later start handed over to this instance, and answers with an exit status;
  // `on_termination` runs when the session or a signal ends the program.
  virtual int run(int argc, char** argv,
                  std::function<int(const std::vector<std::string>& args)> on_command_line,
                  std::function<void()> on_termination) = 0;
  virtual void quit() = 0;

  // The web views' context, serving the interface under `content_policy`, and the factory of
  // windows whose pages get `page_config` with their bridge.
  virtual WindowFactory& prepare_windows(const std::string& content_policy, const nlohmann::json& page_config,
                                         bool automation) = 0;
  // Lets a WebDriver session drive the window `main_window` returns (after prepare_windows).
  virtual void allow_automation(std::function<Window*()> main_window) = 0;

  virtual std::unique_ptr<tray::Icon> make_tray(MainWindowControl& main) = 0;
  virtual std::unique_ptr<LauncherBadge> make_launcher_badge() = 0;
  virtual std::unique_ptr<Platform> make_platform(WindowRegistry& windows, PlatformHooks hooks) = 0;
  virtual Notifier notifier() = 0;
  // The program's name and version, over `parent` (or no window).
  virtual void show_about(Window* parent) = 0;
};

}  // namespace pelgo::shell
