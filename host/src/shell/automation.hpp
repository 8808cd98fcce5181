#pragma once
// Test entry points for a program started with --automation: they drive the real menu items
// and tray handlers, answer native dialogs and drop files on windows, so end-to-end tests
// exercise the same paths as a user. e2e/README.md describes each.
#include "core/registry.hpp"
#include "shell/dialog_script.hpp"
#include "shell/main_thread.hpp"
#include "shell/tray.hpp"
#include "shell/window_registry.hpp"

namespace pelgo::shell {

void add_automation_services(Registry& shell, WindowRegistry& windows, tray::Icon& tray,
                             DialogScript& dialogs, MainThread& main);

}  // namespace pelgo::shell
