#pragma once
// Window geometry remembered per label in ".window-state.json" of the configuration folder.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pelgo::shell {

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path file);
  std::optional<WindowGeometry> get(const std::string& label) const;
  void put(const std::string& label, const WindowGeometry& geometry);  // saves the file
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<std::string, WindowGeometry> windows_;
};

}  // namespace pelgo::shell
