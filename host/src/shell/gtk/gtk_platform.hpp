#pragma once
// The Platform on GTK: dialogs, clipboard, opener, windows and the process.
#include <functional>
#include <string>
#include <vector>

#include "shell/dialog_script.hpp"
#include "shell/gtk/window_manager.hpp"
#include "shell/platform.hpp"

namespace pelgo::shell::gtk {

class GtkPlatform final : public Platform {
 public:
  // `show_badge` puts the application's badge count wherever this desktop shows one (main thread).
  GtkPlatform(WindowManager& windows, std::vector<std::string> start_urls, std::vector<std::string> restart_argv,
              std::function<void(int)> quit, std::function<void(std::uint64_t)> show_badge);

  // In an automated run, dialogs take their answers from `script` while it has any.
  void use_dialog_script(DialogScript* script) { script_ = script; }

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
  void set_badge_count(std::uint64_t count) override;
  std::vector<std::string> start_urls() override { return start_urls_; }
  void restart() override;
  void exit(int code) override;

 private:
  GtkWindow* parent_for(const std::string& label);
  std::optional<DialogAnswer> scripted(DialogAnswer::Kind kind);

  WindowManager& windows_;
  std::vector<std::string> start_urls_;
  std::vector<std::string> restart_argv_;
  std::function<void(int)> quit_;
  std::function<void(std::uint64_t)> show_badge_;
  DialogScript* script_ = nullptr;
};

}  // namespace pelgo::shell::gtk
