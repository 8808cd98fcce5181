/*
 * Joins the Platform interface to a window registry that it borrows and a set of hooks that it
 * keeps, which supply the start links, restart arguments, badge, quit action and optional dialog
 * script.
 */
#pragma once
// The Platform on GTK: dialogs, clipboard, opener, windows and the process.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/platform.hpp"
#include "shell/toolkit.hpp"
#include "shell/window_registry.hpp"

namespace pelgo::shell::gtk {

class GtkPlatform final : public Platform {
 public:
  GtkPlatform(WindowRegistry& windows, PlatformHooks hooks);

  std::optional<std::vector<std::string>> open_dialog(const OpenDialogOptions& options) override;
  std::optional<std::string> save_dialog(const SaveDialogOptions& options) override;
  bool message_dialog(const std::string& title, const std::string& message, const std::string& kind,
                      bool ask) override;
  void clipboard_write(const std::string& text) override;
  std::string clipboard_read() override;
  void open_uri(const std::string& uri) override;
  void create_window(const WindowOptions& options) override;
  void close_window(const std::string& label) override;
  void window_action(const std::string& label, const std::string& action,
                     const nlohmann::json& args) override;
  std::vector<std::string> window_labels() override;
  void set_badge_count(std::uint64_t count) override;
  // Returns a copy and leaves the list in place, so asking again gives the same links.
  std::vector<std::string> start_urls() override { return hooks_.start_urls; }
  void restart() override;
  void exit(int code) override;

 private:
  GtkWindow* parent_for(const std::string& label);
  // nullopt means that there is no script and the real dialog must be shown.
  std::optional<DialogAnswer> scripted(DialogAnswer::Kind kind);

  // Held by reference, so the registry must outlive this object.
  WindowRegistry& windows_;
  PlatformHooks hooks_;
};

}  // namespace pelgo::shell::gtk
