#pragma once
// Still frames of uploaded videos as JPEG, made once per video and time and kept on disk
// beside the videos (an uploaded video never changes, so a kept frame never goes stale).
// At most two decodes run at once; other requests wait for a slot.
#include <filesystem>
#include <optional>
#include <semaphore>
#include <string>

#include "video/frame_grabber.hpp"

namespace pelgo::service {

// "1s", "1.5s" or "2" as milliseconds; nullopt when malformed, negative or beyond a day.
std::optional<std::int64_t> parse_thumbnail_time(const std::string& text);

class VideoThumbnails {
 public:
  explicit VideoThumbnails(std::filesystem::path folder, FrameLimits limits = {});

  // The JPEG of `video`'s frame at `time_ms`, made on first use. Throws VideoError when
  // the video cannot be decoded.
  std::filesystem::path frame_at(const std::string& uid, const std::filesystem::path& video,
                                 std::int64_t time_ms);

 private:
  std::filesystem::path folder_;
  FrameLimits limits_;
  std::counting_semaphore<2> decoders_{2};
};

}  // namespace pelgo::service
