#include "video/frame_grabber.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "media/size_rules.hpp"
#include "video/ffmpeg_library.hpp"

namespace pelgo::service {
namespace {

struct FormatCloser {
  void operator()(AVFormatContext* f) const { ffmpeg().avformat_close_input(&f); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { ffmpeg().avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { ffmpeg().av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { ffmpeg().av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { ffmpeg().sws_freeContext(s); }
};
struct DictionaryFreer {
  void operator()(AVDictionary** d) const { ffmpeg().av_dict_free(d); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// Demuxers of the video files the program uploads (MP4/QuickTime, Matroska/WebM, MPEG
// program and transport streams, AVI, Ogg).
constexpr const char* kContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpeg,mpegts,avi,ogg";

std::string av_text(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  ffmpeg().av_strerror(err, buf, sizeof buf);
  return buf;
}

FramePtr new_frame() {
  FramePtr f(ffmpeg().av_frame_alloc());
  if (!f) throw std::bad_alloc();
  return f;
}

// FFmpeg polls this during blocking reads and probes; a non-zero answer aborts them.
struct Deadline {
  std::chrono::steady_clock::time_point at;
  static int expired(void* self) {
    return std::chrono::steady_clock::now() > static_cast<Deadline*>(self)->at ? 1 : 0;
  }
};

void check_size(std::int64_t w, std::int64_t h, const FrameLimits& limits) {
  if (w <= 0 || h <= 0) throw VideoError("the video has no picture size");
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > limits.max_pixels)
    throw VideoError("the video's frames of " + std::to_string(w) + "x" + std::to_string(h) +
                     " pixels exceed the decoding limit");
}

media::Image to_rgb(const AVFrame& frame, const FrameLimits& limits) {
  const media::ImageSize out = media::long_edge_fit_size(
      {static_cast<std::uint32_t>(frame.width), static_cast<std::uint32_t>(frame.height)}, limits.long_edge);
  std::unique_ptr<SwsContext, ScalerFreer> scaler(ffmpeg().sws_getContext(
      frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), static_cast<int>(out.width),
      static_cast<int>(out.height), AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr));
  if (!scaler) throw VideoError("the video's pixel format cannot be converted");
  media::Image img = media::Image::uninitialised(out.width, out.height, 3);
  std::uint8_t* dst[1] = {img.pixels.data()};
  const int dst_stride[1] = {static_cast<int>(img.stride())};
  if (ffmpeg().sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, dst, dst_stride) !=
      static_cast<int>(out.height))
    throw VideoError("the video frame could not be converted");
  return img;
}

}  // namespace

media::Image grab_frame(const std::filesystem::path& file, double seconds, const FrameLimits& limits) {
  // Failures are reported once by the caller; the library's own lines would only repeat them.
  static const bool quiet = (ffmpeg().av_log_set_level(AV_LOG_FATAL), true);
  (void)quiet;
  Deadline deadline{std::chrono::steady_clock::now() + limits.deadline};
  AVFormatContext* raw_format = ffmpeg().avformat_alloc_context();
  if (!raw_format) throw std::bad_alloc();
  raw_format->interrupt_callback = {&Deadline::expired, &deadline};
  // Only containers of uploaded videos, read from this one file: a playlist or concat list
  // posing as a video must not make the decoder open other files or addresses.
  AVDictionary* raw_options = nullptr;
  ffmpeg().av_dict_set(&raw_options, "protocol_whitelist", "file", 0);
  ffmpeg().av_dict_set(&raw_options, "format_whitelist", kContainers, 0);
  std::unique_ptr<AVDictionary*, DictionaryFreer> options(&raw_options);
  // avformat_open_input frees the context itself when it fails.
  if (int err = ffmpeg().avformat_open_input(&raw_format, file.c_str(), nullptr, options.get()); err < 0)
    throw VideoError("the file is not a readable video (" + av_text(err) + ")");
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw_format);
  if (int err = ffmpeg().avformat_find_stream_info(format.get(), nullptr); err < 0)
    throw VideoError("the video's streams cannot be read (" + av_text(err) + ")");

  const AVCodec* codec = nullptr;
  const int index = ffmpeg().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0 || !codec) throw VideoError("the file holds no decodable video stream");
  AVStream* stream = format->streams[index];
  check_size(stream->codecpar->width, stream->codecpar->height, limits);

  std::unique_ptr<AVCodecContext, CodecFreer> decoder(ffmpeg().avcodec_alloc_context3(codec));
  if (!decoder) throw std::bad_alloc();
  if (ffmpeg().avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
    throw VideoError("the video's codec parameters are invalid");
  decoder->thread_count = 1;
  // The decoder's own ceiling, with room for its padded buffers; check_size is the exact one.
  decoder->max_pixels = static_cast<std::int64_t>(limits.max_pixels) * 2;
  if (int err = ffmpeg().avcodec_open2(decoder.get(), codec, nullptr); err < 0)
    throw VideoError("the video's codec cannot be opened (" + av_text(err) + ")");

  const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  const std::int64_t target =
      start + static_cast<std::int64_t>(std::llround(std::max(0.0, seconds) / av_q2d(stream->time_base)));
  // A failed seek (a file without an index) just decodes from the start.
  if (ffmpeg().av_seek_frame(format.get(), index, target, AVSEEK_FLAG_BACKWARD) >= 0)
    ffmpeg().avcodec_flush_buffers(decoder.get());

  std::unique_ptr<AVPacket, PacketFreer> packet(ffmpeg().av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  FramePtr decoded = new_frame(), chosen;

  // Takes the decoder's frames: the last one at or before `target` wins; the first one after
  // it ends the search (or is taken when nothing came before).
  auto drain = [&]() -> bool {
    for (;;) {
      int err = ffmpeg().avcodec_receive_frame(decoder.get(), decoded.get());
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return false;
      if (err < 0) throw VideoError("the video cannot be decoded (" + av_text(err) + ")");
      check_size(decoded->width, decoded->height, limits);
      const std::int64_t pts = decoded->best_effort_timestamp;
      const bool after = pts != AV_NOPTS_VALUE && pts > target;
      if (after && chosen) return true;
      chosen = std::exchange(decoded, new_frame());
      if (after) return true;
    }
  };

  bool done = false;
  for (int packets = 0; !done; ++packets) {
    if (packets > limits.max_packets)
      throw VideoError("the video frame was not found within the decoding limit");
    if (Deadline::expired(&deadline)) throw VideoError("decoding the video took too long");
    int err = ffmpeg().av_read_frame(format.get(), packet.get());
    if (err == AVERROR_EOF) break;
    if (err < 0) {
      if (chosen) break;  // a damaged tail still leaves the frames before it
      throw VideoError("the video cannot be read (" + av_text(err) + ")");
    }
    if (packet->stream_index == index) {
      err = ffmpeg().avcodec_send_packet(decoder.get(), packet.get());
      if (err < 0 && err != AVERROR(EAGAIN) && !chosen)
        throw VideoError("the video cannot be decoded (" + av_text(err) + ")");
      done = drain();
    }
    ffmpeg().av_packet_unref(packet.get());
  }
  if (!done && ffmpeg().avcodec_send_packet(decoder.get(), nullptr) >= 0) drain();
  if (!chosen) throw VideoError("the video has no decodable frame");
  return to_rgb(*chosen, limits);
}

}  // namespace pelgo::service
