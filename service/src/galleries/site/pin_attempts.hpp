#pragma once
// Failed download-PIN attempts, counted per booking and client address and per booking
// overall within a window, so a 4-digit PIN cannot be guessed by trying them all.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace pelgo::service {

class PinAttempts {
 public:
  static constexpr int kPerAddress = 5;
  static constexpr int kPerBooking = 25;
  static constexpr std::int64_t kWindowMs = 15 * 60 * 1000;

  // Milliseconds until another attempt is allowed; 0 when one is allowed now.
  std::int64_t wait_ms(const std::string& booking_id, const std::string& address, std::int64_t now_ms);
  // Records a failure; answers the attempts left to this address in the window.
  int failed(const std::string& booking_id, const std::string& address, std::int64_t now_ms);
  void succeeded(const std::string& booking_id, const std::string& address);

 private:
  struct Window {
    std::int64_t started_ms = 0;
    int failures = 0;
  };
  Window& window(const std::string& key, std::int64_t now_ms);

  std::mutex mutex_;
  std::map<std::string, Window> windows_;
};

}  // namespace pelgo::service
