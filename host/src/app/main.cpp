// pelgo: the desktop program. `pelgo invoke <command> '<json>'` runs one host command
// through the same registry and dispatch as the windows, without opening one.
#include <cstdio>
#include <cstring>
#include <future>
#include <string>

#include "app/commands.hpp"
#include "app/desktop.hpp"
#include "core/config.hpp"
#include "core/paths.hpp"
#include "core/startup_trace.hpp"
#include "base/worker_pool.hpp"
#include "shell/gtk/notifier.hpp"
#include "shell/gtk/toolkit.hpp"
#include "shell/services.hpp"

namespace {

// The name and version reach %s through data(), which carries no length, so both constants must
// stay NUL-terminated.
void print_help() {
  std::printf(
      "%s %s\n\n"
      "usage:\n"
      "  pelgo [options] [pelgo://link]   start the program, or hand the link to the running one\n"
      "  pelgo invoke <command> [json]    run one host command and print its JSON result\n\n"
      "options:\n"
      "  --version        print the product name and version\n"
      "  --help           this text\n"
      "  --automation     allow a WebDriver session to drive the windows (tests)\n"
      "  --hidden         start with the main window hidden in the tray\n"
      "  --service-test-control  open the embedded service's test-control interface (tests)\n\n"
      "environment:\n"
      "  PELGO_SERVICE_URL   studio service address; unset: the embedded service on loopback\n"
      "  PELGO_GALLERY_SITE_URL, PELGO_IMAGE_HOST_URL, PELGO_VIDEO_URL   the other addresses (default: the service)\n"
      "  PELGO_UPDATE_ENDPOINT   update feed address (default: the service's /updater/latest.json);\n"
      "                          https, or http on loopback only\n"
      "  PELGO_UPDATE_PUBKEY     with --automation only: the update key (tests sign their own packages)\n",
      pelgo::config::kProductName.data(), pelgo::config::kVersion.data());
}

// Exits with 2 when the command name is missing, 1 for unparsable JSON or a failed command, and 0
// on success. A failed command's error goes to stdout just as a result does, so a script has to
// tell them apart by the exit code.
int run_invoke(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: pelgo invoke <command> [json arguments]\n", stderr);
    return 2;
  }
  std::string name = argv[2];
  // A command called without a JSON argument receives an empty object, not null.
  pelgo::Json args = pelgo::Json::object();
  if (argc >= 4) {
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead, tested next.
    args = pelgo::Json::parse(argv[3], nullptr, false);
    if (args.is_discarded()) {
      std::fprintf(stderr, "arguments are not valid JSON: %s\n", argv[3]);
      return 1;
    }
  }
  // Both registries are declared before the dispatcher built on them, so they are destroyed after
  // it.
  auto commands = pelgo::build_command_registry(pelgo::shell::gtk::desktop_notifier());
  auto shell = pelgo::shell::build_headless_services();
  pelgo::Dispatcher dispatcher(commands, shell);
  // The same path as a call from a page: a task on the command pool.
  std::promise<pelgo::Outcome> done;
  // The task captures this function's locals by reference; the blocking get() below keeps them
  // alive until the outcome is delivered.
  pelgo::command_pool().submit(
      [&] { done.set_value(dispatcher.dispatch(name, args, pelgo::CallContext{})); });
  auto outcome = done.get_future().get();
  if (!outcome.ok) {
    std::printf("%s\n", outcome.error().c_str());
    return 1;
  }
  // Indent -1 keeps the JSON on one line. The replace handler substitutes U+FFFD for invalid
  // UTF-8, where the default handler would throw.
  std::printf("%s\n", outcome.value.dump(-1, ' ', false, pelgo::Json::error_handler_t::replace).c_str());
  return 0;
}

}  // namespace

// Only the first argument selects a text mode: `--hidden --version` goes on to the desktop start.
// The toolkit is made last, so the text modes run without one.
int main(int argc, char** argv) {
  pelgo::startup_trace::mark("main entry");
  pelgo::paths::program_file();  // before an update can replace the file
  if (argc >= 2) {
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("%s %s\n", pelgo::config::kProductName.data(), pelgo::config::kVersion.data());
      return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      print_help();
      return 0;
    }
    if (std::strcmp(argv[1], "invoke") == 0) return run_invoke(argc, argv);
  }
  return pelgo::app::run_desktop(pelgo::shell::gtk::make_toolkit(), argc, argv);
}
