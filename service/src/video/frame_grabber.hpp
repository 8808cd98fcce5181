#pragma once
// One still frame of a stored video, decoded with FFmpeg's libraries and scaled to RGB. The
// decode is bounded: at most kMaxFramePixels per frame, a wall-clock deadline, a ceiling on
// the packets read after the seek, and one decoding thread, so a hostile upload costs a
// bounded amount of time and memory and ends in VideoError rather than a crash.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "media/image.hpp"

namespace pelgo::service {

// The file is not a video we can decode (corrupt, no video stream, over the limits).
struct VideoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FrameLimits {
  std::uint64_t max_pixels = 8192ull * 8192ull;
  std::chrono::milliseconds deadline{15000};
  int max_packets = 5000;
  std::uint32_t long_edge = 1280;  // the frame is scaled down (never up) to fit
};

// The frame shown at `seconds`; a time past the end gives the last frame.
media::Image grab_frame(const std::filesystem::path& file, double seconds, const FrameLimits& limits = {});

}  // namespace pelgo::service
