#pragma once
#include <memory>

#include "shell/toolkit.hpp"

namespace pelgo::app {

// Starts the desktop program on `toolkit` (or hands pelgo:// links to the running one) and
// runs the main loop; returns the exit code.
int run_desktop(std::unique_ptr<shell::Toolkit> toolkit, int argc, char** argv);

}  // namespace pelgo::app
