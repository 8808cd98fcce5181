#include "export/export_limiter.hpp"

namespace pelgo::media {

ExportLimiter::Permit ExportLimiter::acquire() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  changed_.wait(lock, [&] { return ticket == admitting_ && available_ > 0; });
  --available_;
  ++admitting_;
  changed_.notify_all();  // the next ticket may go in if a permit is left
  return Permit(this);
}

void ExportLimiter::release() {
  {
    std::lock_guard lock(mutex_);
    ++available_;
  }
  changed_.notify_all();
}

ExportLimiter& export_limiter() {
  static ExportLimiter limiter(kExportPermits);
  return limiter;
}

}  // namespace pelgo::media
