#pragma once
// The Platform on GTK: dialogs, clipboard, opener, windows and the process.
#include <functional>
#include <string>
#include <vector>

#include "shell/gtk/window_manager.hpp"
#include "shell/platform.hpp"

namespace pelgo::shell::gtk {

class GtkPlatform final : public Platform {
 public:
  GtkPlatform(WindowManager& windows, std::vector<std::string> start_urls, std::vector<std::string> restart_argv,
              std::function<void(int)> quit);

  std::optional<std::vector<std::string>> open_dialog(const OpenDialogOptions& options) override;
  std::optional<std::string> save_dialog(const SaveDialogOptions& options) override;
  bool message_dialog(const std::string& title, const std::string& message, const std::string& kind, bool ask) override;
  void clipboard_write(const std::string& text) override;
  std::string clipboard_read() override;
  void open_uri(const std::string& uri) override;
  void create_window(const WindowOptions& options) override;
  void close_window(const std::string& label) override;
  void window_action(const std::string& label, const std::string& action, const nlohmann::json& args) override;
  std::vector<std::string> window_labels() override;
  std::vector<std::string> start_urls() override { return start_urls_; }
  void restart() override;
  void exit(int code) override;

 private:
  GtkWindow* parent_for(const std::string& label);

  WindowManager& windows_;
  std::vector<std::string> start_urls_;
  std::vector<std::string> restart_argv_;
  std::function<void(int)> quit_;
};

}  // namespace pelgo::shell::gtk
