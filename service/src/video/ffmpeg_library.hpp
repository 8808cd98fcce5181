#pragma once
// FFmpeg's libraries, opened when the first video frame is wanted rather than with the program:
// linked in, they and the codec libraries they pull in are loaded before `main` on every start
// (about a tenth of a second of processor time), for a feature most runs never use.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace pelgo::service {

// Every FFmpeg function the frame grabber calls, as (library, function).
#define PELGO_FFMPEG_FUNCTIONS(X)           \
  X(avutil, av_log_set_level)               \
  X(avutil, av_strerror)                    \
  X(avutil, av_dict_set)                    \
  X(avutil, av_dict_free)                   \
  X(avutil, av_frame_alloc)                 \
  X(avutil, av_frame_free)                  \
  X(avcodec, av_packet_alloc)               \
  X(avcodec, av_packet_free)                \
  X(avcodec, av_packet_unref)               \
  X(avcodec, avcodec_alloc_context3)        \
  X(avcodec, avcodec_free_context)          \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_open2)                 \
  X(avcodec, avcodec_flush_buffers)         \
  X(avcodec, avcodec_send_packet)           \
  X(avcodec, avcodec_receive_frame)         \
  X(avformat, avformat_alloc_context)       \
  X(avformat, avformat_open_input)          \
  X(avformat, avformat_close_input)         \
  X(avformat, avformat_find_stream_info)    \
  X(avformat, av_find_best_stream)          \
  X(avformat, av_seek_frame)                \
  X(avformat, av_read_frame)                \
  X(swscale, sws_getContext)                \
  X(swscale, sws_scale)                     \
  X(swscale, sws_freeContext)

struct FFmpeg {
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is a declarator and cannot be parenthesised
#define PELGO_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
  PELGO_FFMPEG_FUNCTIONS(PELGO_FFMPEG_MEMBER)
#undef PELGO_FFMPEG_MEMBER
};

// The libraries the program was built against, opened on the first call and kept open; throws
// VideoError (frame_grabber.hpp) when one of them or one of its functions is missing.
const FFmpeg& ffmpeg();

}  // namespace pelgo::service
