/*
 * Counts failures in windows kept in one map: the key is the booking id alone for the booking-wide
 * count and "booking|address" for one client. wait_ms() reads both counts and failed() raises
 * both. window() takes no lock itself, so its callers must hold the mutex.
 */
#include "galleries/site/pin_attempts.hpp"

#include <algorithm>

namespace pelgo::service {

PinAttempts::Window& PinAttempts::window(const std::string& key, std::int64_t now_ms) {
  if (windows_.size() > 10000)  // forget finished windows before the map grows without end
    std::erase_if(windows_, [&](const auto& e) { return now_ms - e.second.started_ms >= kWindowMs; });
  Window& w = windows_[key];
  // The window is fixed, not sliding: failures at minutes 1 and 14 both lapse 15 minutes after the
  // window began.
  if (now_ms - w.started_ms >= kWindowMs) w = {now_ms, 0};
  return w;
}

std::int64_t PinAttempts::wait_ms(const std::string& booking_id, const std::string& address,
                                  std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  std::int64_t wait = 0;
  for (auto [key, limit] :
       {std::pair{booking_id + "|" + address, kPerAddress}, std::pair{booking_id, kPerBooking}}) {
    const Window& w = window(key, now_ms);
    // With 5 failures in an address window begun 600000 ms ago, the wait is 900000 - 600000 =
    // 300000 ms. The longer of the two waits wins.
    if (w.failures >= limit) wait = std::max(wait, w.started_ms + kWindowMs - now_ms);
  }
  return wait;
}

int PinAttempts::failed(const std::string& booking_id, const std::string& address, std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  ++window(booking_id, now_ms).failures;
  Window& w = window(booking_id + "|" + address, now_ms);
  ++w.failures;
  return std::max(0, kPerAddress - w.failures);
}

void PinAttempts::succeeded(const std::string& booking_id, const std::string& address) {
  std::lock_guard lock(mutex_);
  // The booking-wide count stays, so one success does not give other addresses fresh attempts.
  windows_.erase(booking_id + "|" + address);
}

}  // namespace pelgo::service
