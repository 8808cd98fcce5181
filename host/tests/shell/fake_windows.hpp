#pragma once
// Stand-ins for a backend's windows and main loop, to drive the platform-neutral window code.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/main_thread.hpp"
#include "shell/window.hpp"

namespace pelgo::shell::testing {

// The test's own thread is the main thread; work posted from anywhere waits in a queue until
// the test runs it, so a test decides when the "main loop" turns.
class QueuedMainThread final : public MainThread {
 public:
  bool current() const override { return std::this_thread::get_id() == owner_; }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
    posted_.notify_all();
  }
  // Runs what is queued now, without waiting.
  void run_pending() {
    for (auto& fn : take()) fn();
  }
  // Waits until something is posted, then runs everything queued.
  void run_next() {
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [this] { return !queue_.empty(); });
    }
    run_pending();
  }

 private:
  std::deque<std::function<void()>> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(queue_, {});
  }

  std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

class FakeWindow final : public Window {
 public:
  FakeWindow(const WindowOptions& options, WindowHandlers h)
      : handlers(std::move(h)), label_(options.label), title_(options.title) {
    geometry_.width = options.width;
    geometry_.height = options.height;
    geometry_.visible = false;
  }

  const std::string& label() const override { return label_; }
  void evaluate(const std::string& script) override { scripts.push_back(script); }
  void restore(const WindowGeometry& g) override {
    geometry_ = g;
    geometry_.visible = false;  // restoring never shows a window
    restored = true;
  }
  WindowGeometry geometry() const override { return geometry_; }
  bool visible() const override { return geometry_.visible; }
  void show_and_focus() override { geometry_.visible = true; }
  void hide() override { geometry_.visible = false; }
  std::string title() const override { return title_; }
  void set_title(const std::string& title) override { title_ = title; }
  void minimize() override { minimized = true; }
  bool maximized() const override { return geometry_.maximized; }
  void set_maximized(bool on) override { geometry_.maximized = on; }
  void set_fullscreen(bool on) override { geometry_.fullscreen = on; }
  void edit(EditCommand command) override { edits.push_back(command); }
  bool activate_menu_item(const std::string& id) override {
    if (!menu_ids.count(id)) return false;
    activated.push_back(id);
    return true;
  }
  void drop_files(const std::vector<std::string>& paths,
                  std::optional<std::pair<int, int>> position) override {
    drops.emplace_back(paths, position);
  }

  // What a user closing the window looks like to the registry.
  void close_by_user() { handlers.closed(*this, geometry_); }

  WindowGeometry& geometry_ref() { return geometry_; }

  WindowHandlers handlers;
  std::vector<std::string> scripts;
  std::vector<EditCommand> edits;
  std::set<std::string> menu_ids;
  std::vector<std::string> activated;
  std::vector<std::pair<std::vector<std::string>, std::optional<std::pair<int, int>>>> drops;
  bool restored = false;
  bool minimized = false;

 private:
  std::string label_;
  std::string title_;
  WindowGeometry geometry_;
};

class FakeWindowFactory final : public WindowFactory {
 public:
  void preload(const WindowOptions& options) override { preloaded.push_back(options.label); }
  std::shared_ptr<Window> make(const WindowOptions& options, WindowHandlers handlers) override {
    auto window = std::make_shared<FakeWindow>(options, std::move(handlers));
    made[options.label] = window;
    return window;
  }
  // The last window made for the label, while something still holds it.
  std::shared_ptr<FakeWindow> last(const std::string& label) { return made[label].lock(); }

  std::vector<std::string> preloaded;
  std::map<std::string, std::weak_ptr<FakeWindow>> made;
};

}  // namespace pelgo::shell::testing
