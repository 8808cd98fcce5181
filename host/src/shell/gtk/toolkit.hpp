#pragma once
#include <memory>

#include "shell/toolkit.hpp"

namespace pelgo::shell::gtk {

// The Toolkit on GTK 3 and WebKitGTK. Made once, on the main thread, before anything else.
std::unique_ptr<Toolkit> make_toolkit();

}  // namespace pelgo::shell::gtk
