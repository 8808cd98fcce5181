#pragma once
// The web view of one window with its page, loading from the moment it is made. The main
// window's page is made before the application registers on the session bus: its web process
// takes about as long to start as everything else the program sets up, so the two overlap.
#include <webkit2/webkit2.h>

#include <string>

#include <nlohmann/json.hpp>

namespace pelgo::shell::gtk {

class WebPage {
 public:
  // Loads `path` from the asset origin, with the bridge script (holding `page_config` as
  // `__PELGO__.config`) and the first-paint watch installed. The handlers of the two script
  // messages, "pelgo" and "pelgoPainted", are registered here and connected by the window that
  // adopts the page; messages are only delivered by the main loop, after that.
  WebPage(WebKitWebContext* context, std::string label, const std::string& path,
          const nlohmann::json& page_config, bool automation);
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  const std::string& label() const { return label_; }
  WebKitWebView* view() const { return view_; }
  WebKitUserContentManager* content() const { return content_; }
  // Known only to the bridge script of the top frame: a message without it is refused.
  const std::string& token() const { return token_; }
  // When the page was made (g_get_monotonic_time), for the first-paint log line.
  gint64 made_us() const { return made_us_; }

 private:
  std::string label_;
  std::string token_;
  gint64 made_us_ = 0;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;  // a reference of our own, sunk, so the page may wait for its window
};

}  // namespace pelgo::shell::gtk
