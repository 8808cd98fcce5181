#pragma once
// A few background threads for the album work (photo analysis, layout jobs), so requests
// only record what is asked and answer at once. Destruction drops what has not started and
// waits for what has.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelgo::service::albums {

class WorkPool {
 public:
  explicit WorkPool(std::size_t threads);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  void post(std::function<void()> task);
  // While paused, queued tasks wait (tests hold work back to see it queued and cancel it).
  void set_paused(bool paused);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  bool paused_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pelgo::service::albums
