#pragma once
// The request worker pool. A request that turns into a long-lived answer (an event
// stream) calls `leave_current()`: a new worker takes the caller's place at once, and the
// calling thread ends when its connection does, so open streams never use up the workers
// that ordinary requests need.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace pelgo::service {

class RequestPool : public httplib::TaskQueue {
 public:
  explicit RequestPool(std::size_t workers);
  ~RequestPool() override;
  RequestPool(const RequestPool&) = delete;
  RequestPool& operator=(const RequestPool&) = delete;

  void enqueue(std::function<void()> task) override;
  // Runs the queued tasks, then joins every thread, those that left included.
  void shutdown() override;

  // From inside a task: the calling thread no longer counts as one of the pool's workers.
  // Does nothing on a thread that is not a worker or has already left.
  static void leave_current();

 private:
  void run();
  void spawn_locked();
  void join_finished_locked();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::list<std::thread> threads_;
  std::vector<std::thread::id> finished_;  // threads that left and have ended their task
  bool stopping_ = false;
};

}  // namespace pelgo::service
