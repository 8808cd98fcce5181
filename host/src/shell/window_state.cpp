/*
 * Loads the remembered geometry once, at construction, and then serves it from memory. Each put()
 * rewrites the whole file while holding the mutex, so concurrent saves can't interleave.
 */
#include "shell/window_state.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "shell/store.hpp"

namespace pelgo::shell {

WindowStateFile::WindowStateFile(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  // With false as the last argument, parse() returns a discarded value instead of throwing. That
  // is not an object, so a damaged or empty file ends at the next check.
  auto data = nlohmann::json::parse(ss.str(), nullptr, false);
  if (!data.is_object()) return;  // unreadable state only costs the remembered sizes
  for (auto it = data.begin(); it != data.end(); ++it) {
    const auto& w = it.value();
    if (!w.is_object()) continue;
    WindowGeometry g;
    g.x = w.value("x", 0);
    g.y = w.value("y", 0);
    g.width = w.value("width", 0);
    g.height = w.value("height", 0);
    g.maximized = w.value("maximized", false);
    g.visible = w.value("visible", true);
    g.decorated = w.value("decorations", true);
    g.fullscreen = w.value("fullscreen", false);
    // An entry without a positive width and height is skipped, so get() returns nothing for its
    // label.
    if (g.width > 0 && g.height > 0) windows_[it.key()] = g;
  }
}

std::optional<WindowGeometry> WindowStateFile::get(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

void WindowStateFile::put(const std::string& label, const WindowGeometry& g) {
  std::lock_guard lock(mutex_);
  // Memory changes before the write, so get() returns the new geometry even if saving throws.
  windows_[label] = g;
  nlohmann::json data = nlohmann::json::object();
  for (const auto& [l, w] : windows_)
    data[l] = {{"x", w.x},
               {"y", w.y},
               {"width", w.width},
               {"height", w.height},
               {"maximized", w.maximized},
               {"visible", w.visible},
               {"decorations", w.decorated},
               {"fullscreen", w.fullscreen}};
  write_file_atomically(file_, data.dump(2));
}

}  // namespace pelgo::shell
