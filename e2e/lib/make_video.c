/* Writes a short test video with FFmpeg's libraries: MPEG-4 (part 2) at 25 frames a second in
 * the container the file name asks for (.mp4, .mov), a moving colour gradient per seed.
 *   make_video OUT WIDTH HEIGHT FRAMES SEED */
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <stdio.h>
#include <stdlib.h>

/* Returns 1 so that main can print the message and set the exit status in one return statement. */
static int fail(const char *what) {
  fprintf(stderr, "make_video: %s failed\n", what);
  return 1;
}

/* Writes out each packet the encoder has ready. The loop ends when the encoder wants another frame
   or, after the final flush, has nothing left; only a failed write returns -1. */
static int drain(AVCodecContext *enc, AVFormatContext *fmt, AVStream *stream, AVPacket *packet) {
  while (avcodec_receive_packet(enc, packet) >= 0) {
    /* Packets carry times in 1/25 s, but the muxer may have picked a finer unit in
       avformat_write_header: with 1/12800, frame 3 becomes 1536. */
    av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(fmt, packet) < 0) return -1;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 6) return fail("usage: make_video OUT WIDTH HEIGHT FRAMES SEED; arguments");
  const char *path = argv[1];
  const int width = atoi(argv[2]), height = atoi(argv[3]), frames = atoi(argv[4]), seed = atoi(argv[5]);
  AVFormatContext *fmt = NULL;
  if (avformat_alloc_output_context2(&fmt, NULL, NULL, path) < 0) return fail("choosing the container");
  const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return fail("finding the MPEG-4 encoder");
  AVCodecContext *enc = avcodec_alloc_context3(codec);
  enc->width = width;
  enc->height = height;
  enc->time_base = (AVRational){1, 25};
  enc->framerate = (AVRational){25, 1};
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->gop_size = 12;
  enc->bit_rate = 400000;
  /* Must be set before avcodec_open2, so that the codec headers go into extradata, which the
     stream parameters then copy. */
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc, codec, NULL) < 0) return fail("opening the encoder");
  AVStream *stream = avformat_new_stream(fmt, NULL);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, enc) < 0) return fail("adding the stream");
  /* Only a hint; writing the header may replace it. */
  stream->time_base = enc->time_base;
  if (avio_open(&fmt->pb, path, AVIO_FLAG_WRITE) < 0) return fail("opening the output");
  if (avformat_write_header(fmt, NULL) < 0) return fail("writing the header");

  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  frame->width = width;
  frame->height = height;
  frame->format = AV_PIX_FMT_YUV420P;
  if (av_frame_get_buffer(frame, 0) < 0) return fail("allocating a frame");
  for (int i = 0; i < frames; ++i) {
    /* The encoder may still hold a reference to the previous picture, so this copies the buffer
       when it is shared. */
    if (av_frame_make_writable(frame) < 0) return fail("reusing the frame");
    /* Rows are linesize bytes apart, which can exceed the width. The cast wraps at 256: x 100, y
       100, frame 10, seed 1 gives 270, stored as 14. */
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) frame->data[0][y * frame->linesize[0] + x] = (uint8_t)(x + y + i * 3 + seed * 40);
    /* YUV420P halves both chroma dimensions. */
    for (int y = 0; y < height / 2; ++y)
      for (int x = 0; x < width / 2; ++x) {
        frame->data[1][y * frame->linesize[1] + x] = (uint8_t)(128 + y - i + seed * 30);
        frame->data[2][y * frame->linesize[2] + x] = (uint8_t)(64 + x + i);
      }
    frame->pts = i;
    if (avcodec_send_frame(enc, frame) < 0 || drain(enc, fmt, stream, packet) < 0) return fail("encoding");
  }
  /* A NULL frame starts the flush; delayed packets must be written before the trailer. */
  avcodec_send_frame(enc, NULL);
  if (drain(enc, fmt, stream, packet) < 0 || av_write_trailer(fmt) < 0) return fail("finishing the file");
  avio_closep(&fmt->pb);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&enc);
  avformat_free_context(fmt);
  return 0;
}
