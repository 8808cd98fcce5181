#pragma once
// The service's notion of "now". Tests move it forward to expire tokens, codes and
// presigned addresses without waiting.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace pelgo::service {

class Clock {
 public:
  std::int64_t now_seconds() const { return now_ms() / 1000; }
  std::int64_t now_ms() const {
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    return real + offset_ms_.load();
  }
  void advance(std::int64_t ms) { offset_ms_ += ms; }

 private:
  std::atomic<std::int64_t> offset_ms_{0};
};

// "2026-01-31T09:15:02.123Z"
std::string iso8601_utc(std::int64_t ms_since_epoch);

}  // namespace pelgo::service
