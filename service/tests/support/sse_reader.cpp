/*
 * Runs a blocking GET on its own thread and appends each chunk to text_ under mutex_, then wakes
 * the waiters through cv_. The constructor and wait_for sleep on that same pair, and ended_
 * releases them when the stream closes or is refused. The destructor raises stop_ and joins.
 */
#include "support/sse_reader.hpp"

#include <chrono>

namespace pelgo::service::testing {

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The needle must not be empty,
// since the scan advances by its length.
int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto pos = haystack.find(needle); pos != std::string::npos;
       pos = haystack.find(needle, pos + needle.size()))
    ++n;
  return n;
}

SseReader::SseReader(int port, const std::string& token) {
  thread_ = std::thread([this, port, token] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    httplib::Headers headers{{"Accept", "text/event-stream"}};
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    c.Get(
        "/notifications/stream", headers,
        [this](const httplib::Response& res) {
          status_ = res.status;
          return true;
        },
        [this](const char* data, std::size_t n) {
          {
            std::lock_guard lock(mutex_);
            text_.append(data, n);
          }
          cv_.notify_all();
          return !stop_.load();
        });
    std::lock_guard lock(mutex_);
    ended_ = true;
    cv_.notify_all();
  });
  // The service subscribes before it sends its first line: once that line is in (or the
  // stream was refused), no event raised after the constructor returns can be missed.
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, std::chrono::seconds(60), [&] { return !text_.empty() || ended_; });
}

SseReader::~SseReader() {
  // The receiver looks at stop_ only when data comes in, so the join lasts until the next chunk,
  // the end of the stream or the 30 s read timeout.
  stop_ = true;
  thread_.join();
}

bool SseReader::wait_for(const std::string& needle, int count) {
  std::unique_lock lock(mutex_);
  // The wait also succeeds when the stream ends, so the count is taken once more to tell the two
  // apart.
  return cv_.wait_for(lock, std::chrono::seconds(10), [&] {
    return count_of(text_, needle) >= count || ended_;
  }) && count_of(text_, needle) >= count;
}

std::string SseReader::text() {
  std::lock_guard lock(mutex_);
  return text_;
}

}  // namespace pelgo::service::testing
