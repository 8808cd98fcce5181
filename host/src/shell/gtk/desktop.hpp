#pragma once

namespace pelgo::shell::gtk {

// Starts the desktop program (or hands a pelgo:// link to the running one) and runs
// the main loop; returns the exit code.
int run_desktop(int argc, char** argv);

}  // namespace pelgo::shell::gtk
