#pragma once
// The process-wide export limiter: 6 permits shared by every export command, granted in the
// order they were asked for.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pelgo::media {

class ExportLimiter {
 public:
  explicit ExportLimiter(int permits) : available_(permits) {}

  class Permit {
   public:
    explicit Permit(ExportLimiter* owner) : owner_(owner) {}
    Permit(Permit&& o) noexcept : owner_(o.owner_) { o.owner_ = nullptr; }
    Permit& operator=(Permit&&) = delete;
    ~Permit() {
      if (owner_) owner_->release();
    }

   private:
    ExportLimiter* owner_;
  };

  // Waits as long as needed.
  Permit acquire();

 private:
  void release();

  std::mutex mutex_;
  std::condition_variable changed_;
  int available_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t admitting_ = 0;
};

inline constexpr int kExportPermits = 6;
ExportLimiter& export_limiter();

}  // namespace pelgo::media
