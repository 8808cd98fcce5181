/*
 * Builds each window around a web page, which can start loading through preload before its window
 * is asked for.
 */
#include "shell/gtk/window_factory.hpp"

#include "shell/gtk/web_window.hpp"

namespace pelgo::shell::gtk {

GtkWindowFactory::GtkWindowFactory(GtkApplication* app, WebKitWebContext* context, nlohmann::json page_config,
                                   bool automation)
    : app_(app), context_(context), page_config_(std::move(page_config)), automation_(automation) {}

std::unique_ptr<WebPage> GtkWindowFactory::make_page(const WindowOptions& options) const {
  return std::make_unique<WebPage>(context_, options.label, options.url, page_config_, automation_);
}

void GtkWindowFactory::preload(const WindowOptions& options) { preloaded_ = make_page(options); }

std::shared_ptr<Window> GtkWindowFactory::make(const WindowOptions& options, WindowHandlers handlers) {
  // A preloaded page is moved out and so serves one window; when the label differs it stays
  // waiting and a fresh page is built.
  std::unique_ptr<WebPage> page =
      preloaded_ && preloaded_->label() == options.label ? std::move(preloaded_) : make_page(options);
  return std::make_shared<WebWindow>(app_, std::move(page), options, std::move(handlers));
}

}  // namespace pelgo::shell::gtk
