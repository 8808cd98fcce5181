// The JPEG reader and writer against TurboJPEG's whole-picture calls, and the overlapped export
// against the whole-picture steps it stands for, byte for byte.
#include <algorithm>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "media/banded_export.hpp"
#include "media/codecs.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"
#include "media/watermark.hpp"
#include "test_images.hpp"

namespace pelgo::media {
namespace {

// Ramps with noise, so that every band, every scale and every filter tap shows in the result.
Image noisy(std::uint32_t w, std::uint32_t h, int channels = 3) {
  // The ramp starts with three channels; a fourth is added before the noise, so the loop below has
  // to know which samples are alpha.
  Image img = testing::gradient(w, h);
  if (channels == 4) img = convert_channels(std::move(img), 4);
  // Seeding from the size gives the same picture on every run: 803x605 seeds 803 * 31 + 605 =
  // 25498. The expected and the actual file can therefore be built from separate calls.
  std::mt19937 rng(w * 31 + h);
  std::uniform_int_distribution<int> noise(-20, 20);
  // In a four-channel picture i % 4 == 3 is the alpha sample, which stays as it was. The sum is an
  // int, so 250 + 20 clamps to 255 instead of wrapping to 14.
  for (std::size_t i = 0; i < img.pixels.size(); ++i)
    if (channels == 3 || i % 4 != 3)
      img.pixels[i] = std::uint8_t(std::clamp(img.pixels[i] + noise(rng), 0, 255));
  return img;
}

// TurboJPEG handles are plain void pointers, which unique_ptr cannot release without this.
struct TjDeleter {
  void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// TurboJPEG with a restart marker after every MCU row.
std::vector<std::uint8_t> with_restarts(const Image& img) {
  ::setenv("TJ_RESTART", "1", 1);
  // The variable is set before the handle exists and removed only after compression, and it
  // belongs to the whole process: left in place, it would put markers into later TurboJPEG output
  // too.
  TjHandle h(tjInitCompress());
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(h.get(), img.pixels.data(), int(img.width), 0, int(img.height), TJPF_RGB, &out,
                             &size, TJSAMP_444, 92, 0);
  ::unsetenv("TJ_RESTART");
  // A failed compression yields an empty vector. TurboJPEG allocated the buffer, because it was
  // given a null pointer, so the bytes are copied out before tjFree releases it.
  std::vector<std::uint8_t> bytes(out, out + (rc == 0 ? size : 0));
  tjFree(out);
  return bytes;
}

// Holds the encoder to TurboJPEG's exact bytes and the decoder to its exact pixels, so any
// difference in tables, subsampling, edge padding or rounding fails.
TEST(MediaJpegCodec, EncoderAndScaledDecoderMatchTurboJpeg) {
  // Qualities 89 and 90 sit on either side of the switch from 4:2:0 to 4:4:4.
  for (int channels : {3, 4})
    for (int quality : {1, 50, 89, 90, 95, 96, 100}) {
      // Neither 203 nor 77 is a multiple of 8, so the right and bottom blocks are partly filled
      // and the padding is compared as well.
      const Image img = noisy(203, 77, channels);
      TjHandle h(tjInitCompress());
      unsigned char* out = nullptr;
      unsigned long size = 0;
      ASSERT_EQ(tjCompress2(h.get(), img.pixels.data(), int(img.width), 0, int(img.height),
                            channels == 4 ? TJPF_RGBX : TJPF_RGB, &out, &size,
                            quality >= 90 ? TJSAMP_444 : TJSAMP_420, quality, 0),
                0);
      const std::vector<std::uint8_t> expected(out, out + size);
      tjFree(out);
      EXPECT_EQ(encode_jpeg(img, quality), expected) << channels << " channels, quality " << quality;
    }

  // Neither side divides by 2, 4 or 8. At 1/8 the rule asks for 100x75, while TJSCALED rounds up
  // to 101x76, so the decoder must return the scale that covers the request, not the request
  // itself.
  const auto jpeg = encode_jpeg(noisy(803, 605), 92);
  for (int denom : {1, 2, 4, 8}) {
    const ShrinkRule rule = [denom](ImageSize full) {
      return ImageSize{full.width / denom, full.height / denom};
    };
    const Decoded d = decode_jpeg(jpeg, 3, rule);
    const tjscalingfactor f{1, denom};
    EXPECT_EQ(d.image.width, std::uint32_t(TJSCALED(803, f))) << denom;
    EXPECT_EQ(d.image.height, std::uint32_t(TJSCALED(605, f))) << denom;
    std::vector<std::uint8_t> expected(d.image.pixels.size());
    TjHandle h(tjInitDecompress());
    // TurboJPEG picks its scale from the width and height passed in, which are those our decoder
    // arrived at.
    ASSERT_EQ(tjDecompress2(h.get(), jpeg.data(), jpeg.size(), expected.data(), int(d.image.width), 0,
                            int(d.image.height), TJPF_RGB, 0),
              0);
    EXPECT_TRUE(d.image.pixels == expected) << "1/" << denom;
    EXPECT_EQ(d.full, (ImageSize{803, 605}));
  }
}

// The expected file is made by running each step on the whole picture in turn; the banded export
// has to give the same size and the same bytes.
TEST(MediaBandedExport, SameFileAsDecodingReducingWatermarkingAndEncodingWhole) {
  struct Case {
    ImageSize source;
    std::uint32_t max_width;
    int quality;
    std::optional<std::string> label;
    bool logo;
  };
  const Case cases[] = {
      {{1000, 701}, 400, 97, "PREVIEW", true},           // decoded at 1/2 into a ring of rows, reduced
      {{1000, 701}, 400, 80, std::nullopt, false},       // 4:2:0 output
      {{640, 480}, 100, 97, "PREVIEW · Studio", false},  // decoded at 1/4
      {{333, 201}, 0, 90, "PREVIEW", true},              // no reduction: decoded rows go straight out
      {{50, 1}, 20, 97, "PREVIEW", false},               // a single row
  };
  for (const Case& c : cases) {
    const auto jpeg = encode_jpeg(noisy(c.source.width, c.source.height), 92);
    const EncodedRows banded = export_jpeg_in_bands(jpeg, c.max_width, c.quality, c.label, c.logo);

    Decoded whole = decode_jpeg(jpeg, 3, [&](ImageSize full) { return width_bound_size(full, c.max_width); });
    // The target comes from the full size, not from the reduced decode. For 1000x701 at width 400
    // the height is 280.4, but from the 500x351 half-scale picture it would be 280.8, which can
    // round to another row count.
    const ImageSize target = width_bound_size(whole.full, c.max_width);
    Image img = target == ImageSize{whole.image.width, whole.image.height} ? std::move(whole.image)
                                                                           : resize_area(whole.image, target);
    // The logo flag counts only when there is a label.
    if (c.label) apply_watermark(img, *c.label, c.logo);
    EXPECT_EQ(banded.size, target) << c.source.width << "x" << c.source.height;
    EXPECT_EQ(banded.bytes, encode_jpeg(img, c.quality))
        << c.source.width << "x" << c.source.height << " to " << c.max_width;
  }
}

TEST(MediaBandedExport, BrokenSourcesAreRefusedWhileRowsAreInFlight) {
  const auto jpeg = encode_jpeg(noisy(1200, 900), 92);
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  // Stray bytes before a restart marker in the scan: harmless alone, yet they must not let a
  // truncation after them through.
  std::vector<std::uint8_t> stray = with_restarts(noisy(1200, 900));
  // Entropy-coded data stuffs a zero after each FF, so within the scan this pair can only be a
  // restart marker. The search starts a quarter of the way in, to land beyond the headers.
  const std::uint8_t rst[] = {0xFF, 0xD0};
  stray.insert(std::search(stray.begin() + long(stray.size() / 4), stray.end(), rst, rst + 2), {0x12, 0x34});
  // The whole file has to pass first; otherwise the refusal of its truncated copy below would
  // prove nothing about truncation.
  EXPECT_NO_THROW(export_jpeg_in_bands(stray, 400, 97, std::nullopt, false));
  std::vector<std::uint8_t> flipped = jpeg;
  for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 64; ++i)
    flipped[i] = 0xFF;  // a run of marker bytes mid-scan
  // The cuts at 60% keep the headers and the first rows intact, so the failure comes after rows
  // have started to move. The last three inputs fail before there is a row to decode.
  const Case cases[] = {
      {{jpeg.begin(), jpeg.begin() + long(jpeg.size() * 6 / 10)}, "corrupt or truncated JPEG"},
      {flipped, "corrupt or truncated JPEG"},
      {{stray.begin(), stray.begin() + long(stray.size() * 6 / 10)}, "Premature end"},
      {{}, "file is empty"},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0x00}, "no pixels"},
      {{0x47, 0x49, 0x46, 0x38}, "not a readable JPEG"},
  };
  // EncodeError is handled ahead of MediaError so that a bad source reported as an encoder failure
  // cannot pass as a proper refusal.
  for (const Case& c : cases) {
    try {
      export_jpeg_in_bands(c.bytes, 400, 97, "PREVIEW", true);
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const EncodeError& e) {
      ADD_FAILURE() << "told as an encoding failure: " << e.what();
    } catch (const MediaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace pelgo::media
