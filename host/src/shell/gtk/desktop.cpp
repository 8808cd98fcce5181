#include "shell/gtk/desktop.hpp"

#include <cstdio>

namespace pelgo::shell::gtk {

int run_desktop(int, char**) {
  std::fputs("the desktop is not built yet\n", stderr);
  return 1;
}

}  // namespace pelgo::shell::gtk
