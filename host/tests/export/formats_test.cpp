// Formats beyond the common ones, real-photo sizes, and what metadata reading costs.
#include "contained.hpp"
#include "media/develop.hpp"
#include "media/file_bytes.hpp"
#include "media/metadata.hpp"
#include "media_fixture.hpp"
#include "test_images.hpp"

namespace pelgo::media::testing {
namespace {

using MediaFormats = MediaCommands;

// Only the low byte is masked, so v must fit in 16 bits. le32 keeps to that by passing its two
// halves, low half first: 0x00012345 becomes 45 23 01 00.
std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// An icon entry as stored: a 24-bit BMP without file header, colour rows bottom-up, then the
// 1-bit mask; the header's height counts both.
std::string icon_bmp(std::uint32_t w, std::uint32_t h, const std::uint8_t rgb[3]) {
  std::string dib = le32(40) + le32(w) + le32(h * 2) + le16(1) + le16(24) + le32(0) + le32(0) + le32(0) +
                    le32(0) + le32(0) + le32(0);
  // Rows in both parts are padded to four bytes: colour rows by bytes, mask rows by bits. A width
  // of 12 gives 36 colour bytes and 4 mask bytes; a width of 5 would give 16 and 4.
  const std::size_t stride = (w * 3 + 3) / 4 * 4, mask_stride = ((w + 31) / 32) * 4;
  for (std::uint32_t y = 0; y < h; ++y) {
    // Starting with zeros also fills the padding. Pixels are stored blue first, hence the reversed
    // channel order below.
    std::string row(stride, '\0');
    for (std::uint32_t x = 0; x < w; ++x)
      row[x * 3] = char(rgb[2]), row[x * 3 + 1] = char(rgb[1]), row[x * 3 + 2] = char(rgb[0]);
    dib += row;
  }
  // A zero mask bit means opaque, so the whole picture shows its colour.
  return dib + std::string(mask_stride * h, '\0');
}

// Directory and picture data grow side by side and are joined at the end. Offsets count from the
// start of the file: with two entries the first picture lies at 6 + 2 * 16 = 38. Each side is
// stored in one byte, so it must stay below 256.
std::string icon(const std::vector<std::pair<std::uint32_t, std::string>>& entries) {
  std::string dir = le16(0) + le16(1) + le16(std::uint16_t(entries.size())), data;
  std::uint32_t offset = std::uint32_t(6 + 16 * entries.size());
  for (const auto& [side, bytes] : entries) {
    dir += std::string{char(side), char(side), 0, 0} + le16(1) + le16(32) +
           le32(std::uint32_t(bytes.size())) + le32(offset);
    offset += std::uint32_t(bytes.size());
    data += bytes;
  }
  return dir + data;
}

Image developed(const std::filesystem::path& path) {
  return develop_source(path, read_file_bytes(path)).image;
}

TEST_F(MediaFormats, IconsDecodeTheirLargestPicture) {
  const std::uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
  write_png(file("big.png"), gradient(48, 48));
  const std::string png = pelgo::testing::read_file(dir / "big.png");
  // The smaller picture comes first in both icons, so a decoder that simply took the first entry
  // would return red and fail. The larger one is a PNG here and a BMP in the second icon, which
  // covers both ways of storing an entry.
  pelgo::testing::write_file(dir / "mixed.ico", icon({{16, icon_bmp(16, 16, red)}, {48, png}}));
  pelgo::testing::write_file(dir / "plain.ico",
                             icon({{8, icon_bmp(8, 8, red)}, {12, icon_bmp(12, 12, blue)}}));

  const Image mixed = developed(dir / "mixed.ico");
  EXPECT_EQ(mixed.pixels, gradient(48, 48).pixels);
  const Image plain = developed(dir / "plain.ico");
  ASSERT_EQ(plain.width, 12u);
  ASSERT_EQ(plain.height, 12u);
  EXPECT_EQ(std::vector<std::uint8_t>(plain.pixels.begin(), plain.pixels.begin() + 3),
            (std::vector<std::uint8_t>{0, 0, 255}));

  EXPECT_EQ(ok("read_image_metadata_cmd", {{"filePath", file("mixed.ico")}})["width"], 48);
  // The directory takes 22 bytes, so the cut leaves it whole with 18 bytes of the PNG behind it.
  // The entry still promises the full length.
  pelgo::testing::write_file(dir / "cut.ico", icon({{48, png}}).substr(0, 40));
  const std::string err = fails("compress_to_temp", export_args(file("cut.ico")));
  EXPECT_NE(err.find("icon"), std::string::npos) << err;
}

TEST_F(MediaFormats, OpenExrLightIsClampedAndSrgbEncoded) {
  // Linear 0, 0.5, 1 and 2 (over white), then -1 and NaN-free mid grey 0.18.
  write_exr(dir / "light.exr", 3, 2,
            {0, 0.5f, 1, 1, 2, 2, 2, 1, -1, 0.18f, 0.18f, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0, 0, 0, 1});
  const Image img = developed(dir / "light.exr");
  ASSERT_EQ(img.width, 3u);
  ASSERT_EQ(img.height, 2u);
  // The fourth input value of each pixel is alpha, which the result does not carry. Linear 0.5
  // encodes to 0.735, or 188, and 0.18 to 0.461, or 118; 2 is clamped to 255 and -1 to 0.
  EXPECT_EQ(img.pixels, (std::vector<std::uint8_t>{0, 188, 255, 255, 255, 255, 0, 118, 118, 188, 188, 188,
                                                   255, 255, 255, 0, 0, 0}));
  EXPECT_EQ(ok("read_image_metadata_cmd", {{"filePath", file("light.exr")}})["orientation"], "landscape");
  pelgo::testing::write_file(dir / "cut.exr", pelgo::testing::read_file(dir / "light.exr").substr(0, 60));
  const std::string err = fails("compress_to_temp", export_args(file("cut.exr")));
  EXPECT_NE(err.find("OpenEXR"), std::string::npos) << err;
}

// Tiles, wavelet compression, a luminance-only file and a window away from the origin all give
// the picture that a plain scanline file gives.
TEST_F(MediaFormats, OpenExrLayoutsDecodeAlike) {
  const std::uint32_t w = 37, h = 21;  // not a whole number of tiles or line blocks
  std::vector<float> grey(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      float* p = &grey[(std::size_t(y) * w + x) * 4];
      // The ramp rises along both axes, so a misplaced tile or block shows up as wrong values. Its
      // maximum is 56 / 58, below 1, so clamping can't hide a difference. Equal channels let the
      // luminance-only file hold the same picture.
      p[0] = p[1] = p[2] = float(x + y) / float(w + h);
      p[3] = 1;
    }
  write_exr(dir / "plain.exr", w, h, grey);
  const Image want = developed(dir / "plain.exr");
  const struct {
    const char* name;
    // Fields that a case doesn't name keep their defaults, so each case differs from the plain
    // file only in what it lists.
    ExrLayout layout;
  } cases[] = {
      {"tiled.exr", {.tiled = true}},
      {"piz.exr", {.wavelet = true}},
      {"tiled-piz.exr", {.tiled = true, .wavelet = true, .origin_x = -7, .origin_y = 5}},
      {"moved.exr", {.origin_x = 100, .origin_y = -40}},
      {"luminance.exr", {.luminance = true, .origin_x = 3}},
  };
  for (const auto& c : cases) {
    write_exr(dir / c.name, w, h, grey, c.layout);
    const Image got = developed(dir / c.name);
    ASSERT_EQ(got.width, w) << c.name;
    ASSERT_EQ(got.height, h) << c.name;
    int worst = 0;  // luminance passes through its own weights, so allow a step
    // The size checks must come first, because this loop indexes the reference picture by the
    // length of the decoded one.
    for (std::size_t i = 0; i < got.pixels.size(); ++i)
      worst = std::max(worst, std::abs(int(got.pixels[i]) - want.pixels[i]));
    EXPECT_LE(worst, 1) << c.name;
  }
}

// A 400-megapixel panorama decodes at 1/8 and exports at the width bound.
TEST_F(MediaFormats, LargePanoramaExportsAtTheWidthBound) {
  write_large_jpeg(dir / "pano.jpg", 32000, 12500);
  const Json out = ok("compress_to_temp", export_args(file("pano.jpg")));
  const Image img = read_jpeg(out["temp_path"].get<std::string>());
  ASSERT_EQ(img.width, 2400u);
  // The exact height would be 12500 * 2400 / 32000 = 937.5; the fraction is dropped.
  ASSERT_EQ(img.height, 937u);
  // The two averages show that dark stays left and bright stays right, with a tolerance of 3 for
  // scaling and JPEG loss. Columns 1000 to 1399 are left unchecked.
  EXPECT_NEAR(mean(img, 0, 0, 1000, 937), 40, 3);
  EXPECT_NEAR(mean(img, 1400, 0, 2400, 937), 200, 3);
}

TEST_F(MediaFormats, MetadataMemoryDoesNotGrowWithTheFile) {
  write_tiff(dir / "scan.tif", gradient(4000, 4000));  // 48 MB of pixels
  const auto path = dir / "scan.tif";
  // Only the metadata call is measured. The bound of 8 MiB is about a sixth of the pixel data, so
  // a reader that loaded the whole file would exceed it.
  const std::uint64_t growth = peak_memory_growth([&] { (void)read_image_metadata(path); });
  EXPECT_LT(growth, 8u << 20) << growth;
}

}  // namespace
}  // namespace pelgo::media::testing
