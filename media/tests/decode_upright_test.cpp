// decode_upright: the format by signature or name, the EXIF orientation, and shrink-on-load
// against a minimum given for the upright picture.
#include <gtest/gtest.h>

#include "base/testing/temp_dir.hpp"
#include "media/decode_upright.hpp"
#include "media/file_bytes.hpp"
#include "media/size_rules.hpp"
#include "test_images.hpp"

namespace pelgo::media {
namespace {

bool reddish(const Image& img, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = img.row(y) + std::size_t(x) * img.channels;
  return p[0] > 200 && p[2] < 60;
}

// Stored 1200 x 800, red left half. The minimum is a width bound of 280 on the upright
// picture: a quarter-turned one (800 x 1200 upright) needs 280 x 420 and so decodes at 1/2.
// Applied to the stored size instead (280 x 186), it would decode at 1/4, 200 wide once
// turned, and the width bound would have to enlarge it. Orientations outside 1-8 leave the
// picture and its size as stored.
TEST(MediaDecodeUpright, ShrinksForTheUprightMinimumAndTurnsByExif) {
  pelgo::testing::TempDir dir;
  const std::uint8_t red[3] = {250, 0, 0}, blue[3] = {0, 0, 250};
  const Image stored = testing::halves(1200, 800, red, blue);
  struct Case {
    int orientation;  // 0: no tag
    ImageSize decoded, full;
    bool red_top_left;
  };
  const auto bound = [](ImageSize full) { return width_bound_size(full, 280); };
  for (const Case& c : {Case{0, {300, 200}, {1200, 800}, true}, Case{3, {300, 200}, {1200, 800}, false},
                        Case{6, {400, 600}, {800, 1200}, true}, Case{8, {400, 600}, {800, 1200}, false},
                        Case{9, {300, 200}, {1200, 800}, true}}) {
    const auto path = dir / ("turned" + std::to_string(c.orientation) + ".jpg");
    testing::write_jpeg(path, stored);
    testing::write_exif(path, {}, c.orientation);
    const UprightPicture p = decode_upright(read_file_bytes(path), {.min_size = bound});
    const Image& img = p.decoded.image;
    ASSERT_EQ(img.width, c.decoded.width) << c.orientation;
    ASSERT_EQ(img.height, c.decoded.height) << c.orientation;
    EXPECT_EQ(p.decoded.full.width, c.full.width) << c.orientation;
    EXPECT_EQ(p.decoded.full.height, c.full.height) << c.orientation;
    EXPECT_EQ(reddish(img, img.width / 4, img.height / 4), c.red_top_left) << c.orientation;
    EXPECT_EQ(reddish(img, img.width * 3 / 4, img.height * 3 / 4), !c.red_top_left) << c.orientation;
  }
}

// A 3 x 2 uncompressed TGA, stored bottom row first.
std::vector<std::uint8_t> tga_3x2() {
  std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
  out.resize(out.size() + 3 * 2 * 3, 128);
  return out;
}

// The signature decides when there is one; the name finds a format without one and sends a
// file that is TIFF inside but named otherwise (camera RAW) away.
TEST(MediaDecodeUpright, FormatBySignatureThenByName) {
  pelgo::testing::TempDir dir;
  testing::write_jpeg(dir / "a.jpg", testing::gradient(40, 30));
  testing::write_tiff(dir / "a.tif", testing::gradient(20, 10));
  const auto jpeg = read_file_bytes(dir / "a.jpg"), tiff = read_file_bytes(dir / "a.tif"), tga = tga_3x2();
  struct Case {
    const std::vector<std::uint8_t>* bytes;
    std::optional<std::filesystem::path> path;
    ImageSize size;       // when decoded
    const char* refusal;  // otherwise
  };
  for (const Case& c :
       {Case{&jpeg, std::nullopt, {40, 30}, nullptr}, Case{&jpeg, "photo.png", {40, 30}, nullptr},
        Case{&tiff, std::nullopt, {20, 10}, nullptr}, Case{&tiff, "scan.TIFF", {20, 10}, nullptr},
        Case{&tiff, "IMG_1.dng", {}, "TIFF-based camera file"}, Case{&tga, "scan.tga", {3, 2}, nullptr},
        Case{&tga, std::nullopt, {}, "not a supported image format"},
        Case{&tga, "scan.raf", {}, "not a supported image format"}}) {
    const std::string label = c.path ? c.path->string() : "(no name)";
    if (c.refusal) {
      try {
        decode_upright(*c.bytes, {.path = c.path});
        ADD_FAILURE() << label << " decoded";
      } catch (const MediaError& e) {
        EXPECT_STREQ(e.what(), c.refusal) << label;
      }
      continue;
    }
    const UprightPicture p = decode_upright(*c.bytes, {.path = c.path});
    EXPECT_EQ(p.decoded.image.width, c.size.width) << label;
    EXPECT_EQ(p.decoded.image.height, c.size.height) << label;
    EXPECT_EQ(p.decoded.image.channels, 3) << label;
  }
}

}  // namespace
}  // namespace pelgo::media
