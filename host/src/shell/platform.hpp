#pragma once
// What the host needs from the desktop. One implementation per platform backend
// (shell/gtk/ on this build); everything above this line is platform-neutral.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelgo::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots; "*" for all
};

struct OpenDialogOptions {
  std::string title;
  bool directory = false;
  bool multiple = false;
  std::vector<FileFilter> filters;
  std::string default_path;
  std::string parent_window;  // label of the owning window; "" for the main window
};

struct SaveDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;
  std::string parent_window;
};

struct WindowOptions {
  std::string label;
  std::string url;  // relative to the asset origin
  std::string title;
  int width = 800, height = 600, min_width = 0, min_height = 0;
  bool maximized = false;
};

// Thrown by a backend for failures of the platform; the text is what the caller gets.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Native dialogs, run on the main thread; nullopt when cancelled.
  virtual std::optional<std::vector<std::string>> open_dialog(const OpenDialogOptions& options) = 0;
  virtual std::optional<std::string> save_dialog(const SaveDialogOptions& options) = 0;
  // A message box; returns true for OK/Yes.
  virtual bool message_dialog(const std::string& title, const std::string& message, const std::string& kind,
                              bool ask) = 0;

  virtual void clipboard_write(const std::string& text) = 0;
  virtual std::string clipboard_read() = 0;
  virtual void open_uri(const std::string& uri) = 0;  // the scheme is already checked

  virtual void create_window(const WindowOptions& options) = 0;  // closes an existing one of that label first
  virtual void close_window(const std::string& label) = 0;
  virtual void window_action(const std::string& label, const std::string& action,
                             const nlohmann::json& args) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  // The count on the application's icon (transfers waiting or running); 0 clears it.
  virtual void set_badge_count(std::uint64_t count) = 0;

  virtual std::vector<std::string> start_urls() = 0;  // deep links the program was started with
  virtual void restart() = 0;
  virtual void exit(int code) = 0;
};

}  // namespace pelgo::shell
