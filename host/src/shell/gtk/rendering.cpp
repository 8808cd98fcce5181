#include "shell/gtk/rendering.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pelgo::shell::gtk {

bool has_gpu_render_node() {
  static const bool found = [] {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
      if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
  }();
  return found;
}

void choose_renderer() {
  // Read by WebKit in this process and inherited by its web processes.
  if (!has_gpu_render_node()) ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace pelgo::shell::gtk
