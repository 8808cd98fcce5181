#pragma once
// The GTK main loop as the MainThread: work handed over from other threads runs there.
#include "shell/main_thread.hpp"

namespace pelgo::shell::gtk {

void mark_main_thread();  // called once, from the main thread, at start
MainThread& main_thread();

}  // namespace pelgo::shell::gtk
