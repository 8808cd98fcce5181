// Video delivery (thumbnails from real decoded frames, the MP4 with ranges) and the image
// host's pre-made renditions, over real HTTP with videos encoded here by libavcodec.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fstream>
#include <span>

#include "demo/sample_photo.hpp"
#include "media/codecs.hpp"
#include "support/test_service.hpp"
#include "video/frame_grabber.hpp"

namespace pelgo::service::testing {
namespace {

// Encodes short clips, uploads them through the service and checks the thumbnails, downloads and
// image renditions that come back. Colour serves as the clock: each second of a clip has one flat
// colour, so the strongest channel of a decoded thumbnail tells which second it was taken from. A
// clip goes from write_test_video through video_bytes to upload_video, whose uid then builds the
// thumbnail and download paths. The rendition test needs no video; it stores photos through
// presigned PUTs and requests names derived from theirs.
struct Yuv {
  std::uint8_t y, u, v;
};
// Limited-range BT.601 codes for the pure colours. Lossy coding shifts them a little, which is why
// the tests compare the dominant channel and not exact values.
constexpr Yuv kRed{81, 90, 240}, kBlue{41, 240, 110}, kGreen{145, 54, 34};

// An MPEG-4 (part 2) video in MP4, one flat colour per second, at 10 frames a second.
void write_test_video(const std::filesystem::path& path, const std::vector<Yuv>& seconds, int width = 64,
                      int height = 48) {
  constexpr int fps = 10;
  AVFormatContext* out = nullptr;
  // ASSERT macros return from the enclosing function, so this helper has to be void. A failure
  // ends only the helper; the caller carries on.
  ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()), 0);
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(out, avformat_free_context);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  ASSERT_NE(codec, nullptr);
  // avcodec_free_context takes the address of a pointer, so the deleter is a lambda that passes
  // the address of its own copy.
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> enc(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  enc->width = width;
  enc->height = height;
  // One tick is one frame, so the frame number can serve directly as pts: frame 15 is shown at 1.5
  // s.
  enc->time_base = {1, fps};
  enc->framerate = {fps, 1};
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  // Key frames are at most five frames apart. A time such as 2.2s is frame 22, between key frames,
  // so reaching it means decoding forward from an earlier one.
  enc->gop_size = 5;
  // MP4 keeps the codec configuration in the file's header instead of in the packets. The encoder
  // has to know this before avcodec_open2.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ASSERT_GE(avcodec_open2(enc.get(), codec, nullptr), 0);
  AVStream* stream = avformat_new_stream(format.get(), nullptr);
  ASSERT_GE(avcodec_parameters_from_context(stream->codecpar, enc.get()), 0);
  // Only a request: avformat_write_header may choose another time base for the stream, which is
  // why drain rescales each packet's timestamps.
  stream->time_base = enc->time_base;
  ASSERT_GE(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(format.get(), nullptr), 0);

  AVPacket* packet = av_packet_alloc();
  auto drain = [&] {
    // A negative result covers both "needs more frames" and "fully flushed"; either way there is
    // nothing more to take now.
    while (avcodec_receive_packet(enc.get(), packet) >= 0) {
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's reference and leaves the packet blank, so the same one can be
      // filled again without an unref.
      av_interleaved_write_frame(format.get(), packet);
    }
  };
  AVFrame* frame = av_frame_alloc();
  frame->width = width;
  frame->height = height;
  frame->format = AV_PIX_FMT_YUV420P;
  ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
  for (int i = 0; i < static_cast<int>(seconds.size()) * fps; ++i) {
    // The encoder may still hold a reference to the last frame's buffers. This gives the frame
    // buffers of its own before they are painted over.
    ASSERT_GE(av_frame_make_writable(frame), 0);
    // Integer division picks the colour: frames 0 to 9 use seconds[0], frames 10 to 19 use
    // seconds[1].
    const Yuv c = seconds[i / fps];
    // Rows are filled one by one because linesize can be larger than the width through alignment
    // padding.
    for (int y = 0; y < height; ++y) std::memset(frame->data[0] + y * frame->linesize[0], c.y, width);
    // In YUV420P the chroma planes have half the size each way, 32x24 for a 64x48 frame, so width
    // and height should be even.
    for (int y = 0; y < height / 2; ++y) {
      std::memset(frame->data[1] + y * frame->linesize[1], c.u, width / 2);
      std::memset(frame->data[2] + y * frame->linesize[2], c.v, width / 2);
    }
    frame->pts = i;
    ASSERT_GE(avcodec_send_frame(enc.get(), frame), 0);
    drain();
  }
  // A null frame tells the encoder that the input has ended. The drain after it collects delayed
  // packets and must run before the trailer is written.
  avcodec_send_frame(enc.get(), nullptr);
  drain();
  av_write_trailer(format.get());
  // Closed only after the trailer, which still writes through pb. The format's deleter does not
  // close the file, and read_file needs it flushed.
  avio_closep(&format->pb);
  av_frame_free(&frame);
  av_packet_free(&packet);
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

media::Image decode(const std::string& jpeg) {
  return media::decode_jpeg(std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()), 3,
                            [](media::ImageSize) { return media::ImageSize{}; })
      .image;
}

// The centre pixel's dominant channel: 0 red, 1 green, 2 blue.
int dominant_channel(const media::Image& img) {
  // Relies on three bytes per pixel in red, green, blue order: a 64x48 image is read at row 24,
  // byte 96. On a tie max_element keeps the first, so grey counts as red.
  const std::uint8_t* p = img.row(img.height / 2) + (img.width / 2) * 3;
  return static_cast<int>(std::max_element(p, p + 3) - p);
}

class MediaDeliveryTest : public ::testing::Test {
 protected:
  // Uploads `bytes` through the one-form video upload; answers the video's uid.
  std::string upload_video(const std::string& bytes) {
    // Two steps: the signed-in request reserves a uid and an upload address, then the form is
    // posted to that address without the session token.
    auto created = svc.json_request("POST", "/video/direct-upload", Json::object(), session.token);
    EXPECT_EQ(created.status, 201) << created.body;
    const std::string address = created.json()["upload_url"];
    auto c = svc.client();
    httplib::MultipartFormDataItems items{{"file", bytes, "clip.mp4", "video/mp4"}};
    // The address is absolute while the client is already bound to the service, so the base URL is
    // cut off and only the path is posted.
    auto r = c.Post(address.substr(svc.url().size()), items);
    EXPECT_TRUE(r && r->status == 200);
    return created.json()["uid"];
  }
  std::string video_bytes(const std::vector<Yuv>& seconds) {
    // Each call overwrites the same file, which is fine because the bytes are returned as a
    // separate string.
    const auto path = temp.path() / "made.mp4";
    write_test_video(path, seconds);
    return read_file(path);
  }
  Reply thumbnail(const std::string& uid, const std::string& time) {
    return svc.get("/" + uid + "/thumbnails/thumbnail.jpg?time=" + time);
  }

  // Must stay above session, whose initializer already calls into the running service.
  TestService svc;
  Session session = svc.account("Ada", "ada@example.com");
  TempDir temp;
};

TEST_F(MediaDeliveryTest, ThumbnailIsTheFrameAtTheAskedTimeAndIsKept) {
  const std::string uid = upload_video(video_bytes({kRed, kBlue, kGreen}));
  // With red, blue and green seconds, 1.5s is frame 15, blue, channel 2, and 2.2s is frame 22,
  // green, channel 1. A bare "2" is accepted as seconds too.
  struct Case {
    std::string time;
    int channel;
  } cases[] = {{"0s", 0},   {"0.5s", 0}, {"1.5s", 2},
               {"2.2s", 1}, {"2", 1},    {"600s", 1}};  // past the end: last frame
  for (const auto& c : cases) {
    auto r = thumbnail(uid, c.time);
    ASSERT_EQ(r.status, 200) << c.time << " " << r.body;
    EXPECT_EQ(r.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    media::Image img = decode(r.body);
    EXPECT_EQ(img.width, 64u);
    EXPECT_EQ(img.height, 48u);
    EXPECT_EQ(dominant_channel(img), c.channel) << c.time;
  }
  // Kept on disk: the same bytes again, and the default time is the first frame.
  EXPECT_EQ(thumbnail(uid, "1.5s").body, thumbnail(uid, "1.5s").body);
  EXPECT_EQ(dominant_channel(decode(svc.get("/" + uid + "/thumbnails/thumbnail.jpg").body)), 0);
}

TEST_F(MediaDeliveryTest, ThumbnailFailuresAnswerClearly) {
  const std::string good = video_bytes({kRed, kBlue});
  // Keeps the genuine first 64 bytes, so the file still begins like an MP4, and fails only once
  // something tries to read the rest.
  const std::string corrupt_uid = upload_video(good.substr(0, 64) + std::string(4096, '\x5a'));
  const std::string not_video_uid = upload_video(std::string("plain text, not a video at all"));
  const std::string good_uid = upload_video(good);
  // A playlist posing as a video must not lead the decoder to another file.
  const std::string playlist_uid =
      upload_video("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" +
                   (svc.data_dir() / "videos" / (good_uid + ".mp4")).string() + "\n#EXT-X-ENDLIST\n");
  // Announced but never sent: the uid exists without a video, hence 409 below, where an unknown
  // uid gets 404.
  auto pending = svc.json_request("POST", "/video/direct-upload", {{"size", 100}}, session.token).json();
  // 422 means the stored bytes cannot be decoded, 400 that the time is unusable. An empty time is
  // refused although a missing one means the first frame, and 90000s is refused although 600s on a
  // short clip falls back to the last frame.
  struct Case {
    std::string uid, time;
    int status;
  } cases[] = {
      {corrupt_uid, "1s", 422},  {not_video_uid, "0s", 422},  {playlist_uid, "1s", 422},
      {good_uid, "abc", 400},    {good_uid, "-1s", 400},      {good_uid, "1e9s", 400},
      {good_uid, "90000s", 400}, {good_uid, "", 400},         {"0123456789abcdef01234567", "1s", 404},
      {"../../etc", "1s", 404},  {pending["uid"], "1s", 409},
  };
  for (const auto& c : cases) {
    auto r = thumbnail(c.uid, c.time);
    EXPECT_EQ(r.status, c.status) << c.uid << " " << c.time << " " << r.body;
    EXPECT_TRUE(r.json().contains("error")) << r.body;
  }
  EXPECT_EQ(thumbnail(corrupt_uid, "1s").json()["code"], "VideoNotDecodable");
  // The service is still fine afterwards.
  EXPECT_EQ(thumbnail(good_uid, "1s").status, 200);
}

TEST_F(MediaDeliveryTest, FrameGrabberRefusesFramesOverThePixelLimit) {
  const auto path = temp.path() / "big.mp4";
  write_test_video(path, {kRed}, 320, 240);
  // 320 * 239 is one row short of the frame's 76,800 pixels and must throw. The next line allows
  // exactly 76,800, so the limit is inclusive, and a long edge of 160 halves the width.
  EXPECT_THROW(grab_frame(path, 0, {.max_pixels = 320 * 239}), VideoError);
  EXPECT_EQ(grab_frame(path, 0, {.max_pixels = 320 * 240, .long_edge = 160}).width, 160u);
}

TEST_F(MediaDeliveryTest, Mp4IsServedWithRanges) {
  const std::string bytes = video_bytes({kRed, kBlue});
  const std::string uid = upload_video(bytes);
  const std::string path = "/video/" + uid + "/downloads/default.mp4";
  auto whole = svc.get(path);
  ASSERT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, bytes);
  EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");
  // Both ends of a byte range are included, so 10-19 is ten bytes, the same as substr(10, 10).
  auto part = svc.request("GET", path, {}, {}, {}, {{"Range", "bytes=10-19"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, bytes.substr(10, 10));
  EXPECT_EQ(part.header("Content-Range"), "bytes 10-19/" + std::to_string(bytes.size()));
  // A range without a start counts from the end: the last five bytes.
  auto tail = svc.request("GET", path, {}, {}, {}, {{"Range", "bytes=-5"}});
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, bytes.substr(bytes.size() - 5));
  EXPECT_EQ(svc.request("GET", path, {}, {}, {}, {{"Range", "bytes=999999-"}}).status, 416);
}

std::pair<std::uint32_t, std::uint32_t> jpeg_dimensions(const std::string& jpeg) {
  media::Image img = decode(jpeg);
  return {img.width, img.height};
}

TEST_F(MediaDeliveryTest, RenditionsAreServedStoredOrMadeFromThePhoto) {
  auto put = [&](const std::string& key, const std::string& bytes) {
    return svc.request("PUT", svc.presign("PUT", key), bytes, {}, "image/jpeg").status;
  };
  ASSERT_EQ(put("studios/a/g/IMG_1.jpg", sample_photo_jpeg(2400, 1600, 3)), 200);
  ASSERT_EQ(put("studios/a/g/IMG_2.jpg", sample_photo_jpeg(1000, 1500, 4)), 200);
  // Far smaller than the 1600 pixels a generated display rendition has, so a remade file could not
  // pass for this one.
  const std::string uploaded = sample_photo_jpeg(160, 100, 5);
  ASSERT_EQ(put("studios/a/g/IMG_2.jpg.r-display.jpg", uploaded), 200);
  // Has a JPEG's opening bytes but no picture. The upload is accepted, and the failure shows only
  // when a rendition is requested.
  ASSERT_EQ(put("studios/a/g/broken.jpg", "\xFF\xD8\xFF\xE0 not a photo"), 200);

  // Missing renditions are made from the photo with the table's long edges, then stored.
  auto thumb = svc.get("/studios/a/g/IMG_1.jpg.r-thumb.jpg");
  ASSERT_EQ(thumb.status, 200) << thumb.body;
  // The long edge becomes 800 and the other side follows: 1600 * 800 / 2400 = 533.3, giving 533.
  EXPECT_EQ(jpeg_dimensions(thumb.body), std::make_pair(800u, 533u));
  EXPECT_EQ(jpeg_dimensions(svc.get("/studios/a/g/IMG_1.jpg.r-display.jpg").body),
            std::make_pair(1600u, 1067u));
  EXPECT_EQ(jpeg_dimensions(svc.get("/studios/a/g/IMG_1.jpg.r-locked_thumb.jpg").body),
            std::make_pair(520u, 346u));
  EXPECT_EQ(svc.get("/studios/a/g/IMG_1.jpg.r-thumb.jpg").body, thumb.body);
  // An uploaded rendition is served as it is; its missing siblings are made (portrait: long edge is the
  // height).
  EXPECT_EQ(svc.get("/studios/a/g/IMG_2.jpg.r-display.jpg").body, uploaded);
  EXPECT_EQ(jpeg_dimensions(svc.get("/studios/a/g/IMG_2.jpg.r-thumb.jpg").body), std::make_pair(533u, 800u));

  // An unknown rendition name, a missing photo and an empty photo name all give 404; 422 is kept
  // for a photo that exists but cannot be decoded.
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/studios/a/g/IMG_1.jpg.r-huge.jpg", 404},
      {"/studios/a/g/missing.jpg.r-thumb.jpg", 404},
      {"/studios/a/g/broken.jpg.r-thumb.jpg", 422},
      {"/.r-thumb.jpg", 404},
  };
  for (const auto& c : cases) EXPECT_EQ(svc.get(c.path).status, c.status) << c.path;
}

}  // namespace
}  // namespace pelgo::service::testing
