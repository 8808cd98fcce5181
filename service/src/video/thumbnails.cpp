/*
 * Turns a video and a time into a JPEG file on disk, decoding only when that file does not exist
 * yet. parse_thumbnail_time yields the milliseconds that, with the uid, name the file; frame_at
 * looks for it, takes a decode slot, looks again, then grabs, encodes and writes the frame.
 */
#include "video/thumbnails.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>

#include "core/ids.hpp"
#include "media/codecs.hpp"

namespace pelgo::service {
namespace {

constexpr std::int64_t kMaxTimeMs = 24ll * 3600 * 1000;
constexpr int kThumbnailQuality = 85;

// Writes beside the final name and renames, so a reader never sees half a file.
void write_atomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary file sits in the same folder because rename cannot cross file systems. The new
  // id keeps two writers of one frame apart.
  const std::string temp = path.string() + "." + new_id() + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create a thumbnail file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    // A short write goes round again for the rest; an error leaves the count short, which the
    // check after close catches.
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  ::close(fd);
  if (done != bytes.size() || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write a thumbnail file");
  }
}

}  // namespace

// "1.5s" gives 1500. "s" leaves no digits, and "1e3" stops at the "e" in fixed format, so both
// give nullopt.
std::optional<std::int64_t> parse_thumbnail_time(const std::string& text) {
  std::string number = text;
  if (!number.empty() && number.back() == 's') number.pop_back();
  double seconds = 0;
  auto [end, ec] =
      std::from_chars(number.data(), number.data() + number.size(), seconds, std::chars_format::fixed);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() ||
      !std::isfinite(seconds) || seconds < 0)
    return std::nullopt;
  const auto ms = static_cast<std::int64_t>(std::llround(seconds * 1000));
  if (ms > kMaxTimeMs) return std::nullopt;
  return ms;
}

VideoThumbnails::VideoThumbnails(std::filesystem::path folder, FrameLimits limits)
    : folder_(std::move(folder)), limits_(limits) {
  std::filesystem::create_directories(folder_);
}

std::filesystem::path VideoThumbnails::frame_at(const std::string& uid, const std::filesystem::path& video,
                                                std::int64_t time_ms) {
  const auto path = folder_ / (uid + "-" + std::to_string(time_ms) + ".jpg");
  if (std::filesystem::exists(path)) return path;
  // Blocks while two decodes are running. The guard below gives the slot back even when grab_frame
  // throws; without it, two failed videos would block later decodes for good.
  decoders_.acquire();
  struct Release {
    std::counting_semaphore<2>& s;
    ~Release() { s.release(); }
  } release{decoders_};
  if (std::filesystem::exists(path)) return path;  // made while this request waited
  media::Image frame = grab_frame(video, static_cast<double>(time_ms) / 1000.0, limits_);
  write_atomically(path, media::encode_jpeg(frame, kThumbnailQuality));
  return path;
}

}  // namespace pelgo::service
