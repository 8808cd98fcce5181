#pragma once
// Reads a live event stream on a background thread and lets a test wait for text in it. The
// constructor returns once the stream is open (or refused).
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace pelgo::service::testing {

class SseReader {
 public:
  SseReader(int port, const std::string& token);
  ~SseReader();  // disconnects

  // True once the stream's text so far contains `needle` `count` times; gives up after 10 s.
  bool wait_for(const std::string& needle, int count = 1);
  std::string text();
  int status() const { return status_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> status_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::string text_;
  bool ended_ = false;
  std::thread thread_;
};

int count_of(const std::string& haystack, const std::string& needle);

}  // namespace pelgo::service::testing
