// Size rules, resampling, orientation, watermark arithmetic and text rules.
#include <cmath>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "media/compositing.hpp"
#include "media/export_routines.hpp"
#include "media/metadata.hpp"
#include "media/orientation.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"
#include "export/temp_files.hpp"
#include "media/watermark.hpp"
#include "test_images.hpp"

namespace pelgo::media {
namespace {

// One row of a size table: input, limit and expected result. The limit applies to the width in the
// first test and to the longer edge in the second.
struct SizeCase {
  ImageSize in;
  std::uint32_t bound;
  ImageSize out;
};

TEST(MediaSizeRules, WidthBound) {
  const SizeCase cases[] = {
      {{6000, 4000}, 2400, {2400, 1600}},  // bounded
      {{2000, 3000}, 2400, {2000, 3000}},  // narrower than the bound: kept, height unbounded
      {{6000, 4000}, 0, {6000, 4000}},     // 0 = no bound
      {{2400, 10}, 2400, {2400, 10}},      // equal: kept
      {{4001, 3001}, 2400, {2400, 1800}},  // height truncated (1800.15)
      {{100000, 1}, 100, {100, 1}},        // never 0 rows
  };
  for (const auto& c : cases) {
    // The bounded height is height * bound / width with the fraction dropped: 4000 * 2400 / 6000 =
    // 1600. For 100000x1 at 100 that gives 0.001, which is raised to 1.
    const ImageSize got = width_bound_size(c.in, c.bound);
    EXPECT_EQ(got.width, c.out.width) << c.in.width << "x" << c.in.height << " bound " << c.bound;
    EXPECT_EQ(got.height, c.out.height) << c.in.width << "x" << c.in.height << " bound " << c.bound;
  }
}

TEST(MediaSizeRules, LongEdgeFitAndRenditionChain) {
  // Unlike the width rule, the shorter edge is rounded to nearest: 4000 * 520 / 6000 = 346.67
  // becomes 347. For 1x4000 the width of 0.13 is raised to 1, and 500x300 is kept because nothing
  // is enlarged.
  const SizeCase cases[] = {
      {{6000, 4000}, 1280, {1280, 853}}, {{1, 4000}, 520, {1, 520}},      {{500, 300}, 1600, {500, 300}},
      {{3000, 6000}, 1600, {800, 1600}}, {{6000, 4000}, 520, {520, 347}},  // direct, unlike the chain below
  };
  for (const auto& c : cases) {
    const ImageSize got = long_edge_fit_size(c.in, c.bound);
    EXPECT_EQ(got.width, c.out.width) << c.in.width << "x" << c.in.height;
    EXPECT_EQ(got.height, c.out.height) << c.in.width << "x" << c.in.height;
  }
  ImageSize s{6000, 4000};
  const ImageSize expected[] = {{1600, 1067}, {900, 600}, {800, 533}, {520, 346}};
  for (std::size_t i = 0; i < 4; ++i) {
    // Each size is derived from the previous result, so rounding carries forward. The heights go
    // 1066.67 to 1067, 600.19 to 600, 533.33 to 533, then 533 * 520 / 800 = 346.45 to 346, one
    // less than the direct reduction. Changing the order of the renditions would change these
    // numbers.
    s = long_edge_fit_size(s, kRenditions[i].long_edge);
    EXPECT_EQ(s.width, expected[i].width) << kRenditions[i].name;
    EXPECT_EQ(s.height, expected[i].height) << kRenditions[i].name;
  }
}

TEST(MediaResample, AreaReductionAveragesFootprint) {
  // 4x2 -> 2x1: each output pixel is the mean of a 2x2 block.
  Image src = Image::blank(4, 2, 3);
  const std::uint8_t v[2][4] = {{0, 100, 200, 200}, {50, 50, 10, 30}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) src.row(y)[x * 3 + c] = v[y][x];
  Image out = resize_area(src, {2, 1});
  EXPECT_EQ(out.pixels[0], 50);   // (0+100+50+50)/4
  EXPECT_EQ(out.pixels[3], 110);  // (200+200+10+30)/4
  // 3 -> 2 columns: the middle source pixel is split between both outputs.
  Image row = Image::blank(3, 1, 3);
  const std::uint8_t r[3] = {0, 90, 180};
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 3; ++c) row.pixels[x * 3 + c] = r[x];
  Image two = resize_area(row, {2, 1});
  EXPECT_EQ(two.pixels[0], 30);   // (0*1 + 90*0.5)/1.5
  EXPECT_EQ(two.pixels[3], 150);  // (90*0.5 + 180*1)/1.5
}

TEST(MediaResample, AreaReductionMatchesExactMeansOnLargeNoise) {
  // Noise large enough to be reduced in two bands, at ratios that split source pixels: every
  // output pixel must be the footprint's exact mean within rounding, in both bands and at the seam.
  struct Case {
    ImageSize from, to;
    int channels;
  };
  // The first case reduces by about 2.4 both ways, so footprints cut source pixels on both axes.
  // The second halves the height exactly but removes a single column, so nearly every output
  // column straddles two source columns; it also covers four channels.
  for (const Case& c : {Case{{1201, 901}, {500, 377}, 3}, Case{{1000, 700}, {999, 350}, 4}}) {
    Image src = Image::blank(c.from.width, c.from.height, c.channels);
    std::uint32_t seed = 12345;
    // The unsigned arithmetic wraps, which is well defined, and the fixed seed gives the same
    // noise on every run. The shift uses the high bits, and the cast keeps eight of the nine that
    // remain.
    for (auto& p : src.pixels) p = std::uint8_t((seed = seed * 1103515245 + 12345) >> 23);
    const Image out = resize_area(src, c.to);
    ASSERT_EQ(out.pixels.size(), std::size_t(c.to.width) * c.to.height * c.channels);
    const double rx = double(c.from.width) / c.to.width, ry = double(c.from.height) / c.to.height;
    int off = 0;
    for (std::uint32_t y = 0; y < c.to.height; ++y)
      for (std::uint32_t x = 0; x < c.to.width; ++x)
        for (int ch = 0; ch < c.channels; ++ch) {
          double sum = 0;
          // Starts at the source row that contains the top of the footprint and stops at its lower
          // edge. The cap at the image height keeps rounding in the ratio from reading past the
          // last row.
          for (auto sy = std::uint32_t(y * ry); sy < std::min<double>(c.from.height, (y + 1) * ry); ++sy)
            for (auto sx = std::uint32_t(x * rx); sx < std::min<double>(c.from.width, (x + 1) * rx); ++sx) {
              // The weight is the overlap of the source pixel with the footprint. With a column
              // ratio of 2.402, output column 1 covers 2.402 to 4.804, so source columns 2, 3 and
              // 4 weigh 0.598, 1 and 0.804, together 2.402.
              const double wy = std::min((y + 1) * ry, sy + 1.0) - std::max(y * ry, double(sy));
              const double wx = std::min((x + 1) * rx, sx + 1.0) - std::max(x * rx, double(sx));
              sum += wx * wy * src.row(sy)[sx * c.channels + ch];
            }
          // The weights add up to rx * ry, so the division gives the mean. Misses are counted
          // instead of asserted one by one, so a bad band yields a single failure.
          off += std::abs(out.row(y)[x * c.channels + ch] - sum / (rx * ry)) > 1.0;
        }
    EXPECT_EQ(off, 0) << c.from.width << "x" << c.from.height << " -> " << c.to.width << "x" << c.to.height;
  }
}

TEST(MediaResample, FlatImagesStayFlatAndSizesAreExact) {
  Image grey = testing::solid(1001, 777, 93);
  // Filter weights that do not sum to one would move the value away from 93. The 1x1 target is the
  // extreme case, where one output pixel stands for the whole image.
  for (const auto& out :
       {resize_area(grey, {300, 233}), resize_triangle(grey, {300, 233}), resize_triangle(grey, {1, 1})}) {
    ASSERT_EQ(out.pixels.size(), std::size_t(out.width) * out.height * 3);
    for (auto p : out.pixels) ASSERT_EQ(p, 93);
  }
  Image ramp = testing::gradient(600, 10);
  Image small = resize_triangle(ramp, {100, 10});
  EXPECT_LT(small.pixels[0], small.pixels[(99) * 3]);  // the ramp survives
}

TEST(MediaOrientation, EightExifCases) {
  // 3x2 picture, pixel value = index: [0 1 2 / 3 4 5]. Each case lists the upright rows.
  Image src = Image::blank(3, 2, 3);
  // Only the first channel carries the index, and only that channel is compared below.
  for (int i = 0; i < 6; ++i) src.pixels[i * 3] = std::uint8_t(i);
  struct Case {
    int orientation;
    std::uint32_t w, h;
    std::vector<int> upright;
  };
  // Cases 5 to 8 swap width and height. In case 6 the first upright row is 3 0, the left source
  // column read from bottom to top, which is a clockwise quarter turn.
  const Case cases[] = {
      {1, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {3, 3, 2, {5, 4, 3, 2, 1, 0}},
      {4, 3, 2, {3, 4, 5, 0, 1, 2}}, {5, 2, 3, {0, 3, 1, 4, 2, 5}}, {6, 2, 3, {3, 0, 4, 1, 5, 2}},
      {7, 2, 3, {5, 2, 4, 1, 3, 0}}, {8, 2, 3, {2, 5, 1, 4, 0, 3}},
  };
  for (const auto& c : cases) {
    Image out = apply_orientation(src, c.orientation);
    // The size checks are fatal because the loop below indexes six pixels.
    ASSERT_EQ(out.width, c.w) << c.orientation;
    ASSERT_EQ(out.height, c.h) << c.orientation;
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(out.pixels[i * 3], c.upright[i]) << "orientation " << c.orientation << " at " << i;
  }
}

TEST(MediaWatermark, CoverageBlendAndOverByHand) {
  const std::uint8_t white70[4] = {255, 255, 255, 70};
  std::uint8_t px[4] = {0, 0, 0, 0};
  blend_coverage(px, white70, 128);  // c = 128/255
  EXPECT_EQ(px[0], 128);             // 255 * c = 128
  EXPECT_EQ(px[3], 35);              // 70 * c = 35.14, truncated
  // px still holds the partly covered result. Full coverage replaces it completely, so nothing of
  // 128 and 35 is left.
  blend_coverage(px, white70, 255);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[3], 70);
  blend_coverage(px, white70, 255);  // same colour again stays exact
  EXPECT_EQ(px[3], 70);

  std::uint8_t photo[4] = {100, 100, 100, 255};
  const std::uint8_t half[4] = {128, 128, 128, 35};
  // The source colour is straight, not premultiplied: 128 is scaled by its own alpha here. An
  // opaque destination keeps alpha 255.
  composite_over(photo, half);
  EXPECT_EQ(photo[0], 104);  // 128 * 35/255 + 100 * 220/255 = 103.84
  EXPECT_EQ(photo[3], 255);

  std::uint8_t clear[4] = {0, 0, 0, 0};
  const std::uint8_t logo[4] = {200, 40, 0, 120};
  composite_over(clear, logo);  // over transparent: the source as it is
  EXPECT_EQ(clear[0], 200);
  EXPECT_EQ(clear[1], 40);
  EXPECT_EQ(clear[3], 120);
}

TEST(MediaWatermark, LabelText) {
  // White space is trimmed from both ends, tabs and newlines included. A name that is blank after
  // trimming gives the bare word without the separator.
  const std::pair<std::string, std::string> cases[] = {
      {"", "PREVIEW"},
      {"   \t ", "PREVIEW"},
      {"Studio Nine", "PREVIEW \u00B7 Studio Nine"},
      {"  Lagos Light \n", "PREVIEW \u00B7 Lagos Light"},
  };
  for (const auto& [name, label] : cases) EXPECT_EQ(watermark_label(name), label) << "'" << name << "'";
}

TEST(MediaWatermark, TextPixelsFollowTheBlendOnAFlatPhoto) {
  // On fresh transparent black, coverage c gives the layer pixel (255c, 255c, 255c, 70c), both
  // truncated; over grey 100 that is L * a/255 + 100 * (1 - a/255), rounded. Full coverage:
  // 255 * 70/255 + 100 * 185/255 = 142.55 -> 143. Partial coverage darkens the edge a little.
  std::set<int> allowed;
  for (int cov = 0; cov <= 255; ++cov) {
    // Coverage 0 puts the untouched 100 in the set. Coverage 50 gives l = 50 and a = 13, so 2.55 +
    // 94.90 = 97.45 becomes 97, darker than the photo although the text is white.
    const int l = 255 * cov / 255, a = 70 * cov / 255;
    allowed.insert(int(std::floor(l * a / 255.0 + 100 * (1 - a / 255.0) + 0.5)));
  }
  Image img = testing::solid(320, 120, 100);
  apply_watermark(img, "PREVIEW", false);
  int changed = 0, full = 0;
  for (std::uint8_t p : img.pixels) {
    ASSERT_TRUE(allowed.count(p)) << int(p);
    changed += p != 100;
    full += p == 143;
  }
  // The counters run over channel bytes, not pixels. Requiring more changed bytes than fully
  // covered ones proves that some glyph edges are blended.
  EXPECT_GT(full, 100);
  EXPECT_GT(changed, full);
}

TEST(MediaWatermark, LogoSitsTopRightHalfItsWidthFromTheEdges) {
  // 500 wide: logo 40 x 40 at (440, 20).
  Image plain = testing::solid(500, 300, 0), with_logo = plain;
  apply_watermark(plain, "PREVIEW", false);
  apply_watermark(with_logo, "PREVIEW", true);
  int inside = 0;
  for (std::uint32_t y = 0; y < 300; ++y)
    for (std::uint32_t x = 0; x < 500; ++x) {
      const bool differs = std::memcmp(plain.row(y) + x * 3, with_logo.row(y) + x * 3, 3) != 0;
      const bool in_box = x >= 440 && x < 480 && y >= 20 && y < 60;
      if (differs) ASSERT_TRUE(in_box) << x << "," << y;
      inside += differs;
    }
  EXPECT_GT(inside, 100);
}

TEST(MediaWatermark, TenPixelHighImageKeepsClippedRows) {
  // Too low for the 20 pixel top margin seen in the logo test, so the drawing has to cope with
  // content that does not fit. The test asks only that something is still drawn.
  Image img = testing::solid(400, 10, 100);
  apply_watermark(img, "PREVIEW", true);
  int changed = 0;
  for (std::uint8_t p : img.pixels) changed += p != 100;
  EXPECT_GT(changed, 0);
}

TEST(MediaMetadataRules, CapturedAtTable) {
  // The results fit a split on spaces and colons alike that uses the first six pieces. A double
  // space yields an empty fourth piece, which becomes the hour and moves 14 and 03 to minutes and
  // seconds. Five pieces give nothing, and a seventh is ignored.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"2024:05:17 14:03:22", "2024-05-17T14:03:22.000Z"},
      {"2024:05:17", std::nullopt},
      {"2024:05:17 14:03", std::nullopt},
      {"2024:05:17  14:03:22", "2024-05-17T:14:03.000Z"},  // empty pieces are kept
      {"2024:05:17 14:03:22:99", "2024-05-17T14:03:22.000Z"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(captured_at_from(in), out) << in;
}

TEST(MediaMetadataRules, CameraIdTable) {
  using O = std::optional<std::string>;
  struct Case {
    O make, model, serial, id;
  };
  // The make is put before the model unless the model already begins with the whole make, compared
  // without regard to case. Either one alone is enough for an id.
  const Case cases[] = {
      {"Canon", "Canon EOS R5", "0123", "Canon EOS R5 #0123"},
      {"NIKON CORPORATION", "NIKON Z 6_2", {}, "NIKON CORPORATION NIKON Z 6_2"},
      {"SONY", "ILCE-7M4", {}, "SONY ILCE-7M4"},
      {"canon", "CANON EOS R6", {}, "CANON EOS R6"},  // case-insensitive prefix
      {{}, "X100V", "77", "X100V #77"},
      {"FUJIFILM", {}, {}, "FUJIFILM"},
      {{}, {}, "0123", {}},  // a serial alone is not an id
  };
  for (const auto& c : cases)
    EXPECT_EQ(camera_id_from(c.make, c.model, c.serial), c.id)
        << c.make.value_or("-") << "/" << c.model.value_or("-");
}

TEST(MediaTempFiles, StemRules) {
  // Only the last extension is removed. Paths without a usable file name, and stems that are not
  // valid UTF-8, fall back to img.
  const std::pair<std::string, std::string> cases[] = {
      {"/photos/IMG_0001.CR3", "IMG_0001"},
      {"/photos/a.b.jpg", "a.b"},
      {"noext", "noext"},
      {"/photos/", "img"},
      {"", "img"},
      {"/photos/..", "img"},
      {"/photos/\xff\xfe.jpg", "img"},
  };
  for (const auto& [path, stem] : cases) EXPECT_EQ(file_stem(path), stem) << path;
}

TEST(MediaQuality, ClampedToEncoderRange) {
  EXPECT_EQ(clamp_quality(0), 1);
  EXPECT_EQ(clamp_quality(1), 1);
  EXPECT_EQ(clamp_quality(97), 97);
  EXPECT_EQ(clamp_quality(250), 100);
}

}  // namespace
}  // namespace pelgo::media
