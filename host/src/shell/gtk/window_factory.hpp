#pragma once
// Windows of the GTK application, each with its page in one shared web context.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "shell/gtk/web_page.hpp"
#include "shell/window.hpp"

namespace pelgo::shell::gtk {

class GtkWindowFactory final : public WindowFactory {
 public:
  // Every window's page gets `page_config` with its bridge.
  GtkWindowFactory(GtkApplication* app, WebKitWebContext* context, nlohmann::json page_config,
                   bool automation);

  void preload(const WindowOptions& options) override;
  std::shared_ptr<Window> make(const WindowOptions& options, WindowHandlers handlers) override;

 private:
  std::unique_ptr<WebPage> make_page(const WindowOptions& options) const;

  GtkApplication* app_;
  WebKitWebContext* context_;
  nlohmann::json page_config_;
  bool automation_;
  std::unique_ptr<WebPage> preloaded_;  // loading until the window of its label takes it
};

}  // namespace pelgo::shell::gtk
