// resize_for_web, the image host's resizer.
#include <gtest/gtest.h>

#include "media/codecs.hpp"
#include "media/file_bytes.hpp"
#include "media/web_resize.hpp"
#include "base/testing/temp_dir.hpp"
#include "test_images.hpp"

namespace pelgo::media {
namespace {

// Orientation 6 means the stored picture is shown turned a quarter clockwise, so 600x400 becomes
// 400x600. The width limit applies to the upright picture: 200 gives 200x300.
TEST(MediaWebResize, BoundsWidthAppliesOrientationAndRefusesGarbage) {
  pelgo::testing::TempDir dir;
  testing::write_png(dir / "wide.png", testing::gradient(800, 600));
  const std::uint8_t red[3] = {250, 0, 0}, blue[3] = {0, 0, 250};
  testing::write_jpeg(dir / "turned.jpg", testing::halves(600, 400, red, blue));
  testing::write_exif(dir / "turned.jpg", {}, 6);

  struct Case {
    const char* file;
    std::uint32_t max_width;
    ImageSize out;
  };
  // A limit of 0 and one above the source width both keep 800x600, as pictures are not enlarged.
  for (const Case& c : {Case{"wide.png", 400, {400, 300}}, Case{"wide.png", 0, {800, 600}},
                        Case{"wide.png", 2000, {800, 600}}, Case{"turned.jpg", 200, {200, 300}}}) {
    const auto jpeg = resize_for_web(read_file_bytes(dir / c.file), c.max_width, 80);
    const Image img = decode_jpeg(jpeg, 3, {}).image;
    EXPECT_EQ(img.width, c.out.width) << c.file << " " << c.max_width;
    EXPECT_EQ(img.height, c.out.height) << c.file << " " << c.max_width;
    if (std::string(c.file) == "turned.jpg") {
      // The red sample near the top is about 250 if the turn was right and near 0 if blue came up;
      // 200 leaves room for JPEG loss.
      EXPECT_GT(img.row(5)[100 * 3], 200);  // stored left half on top
    }
  }
  const std::string text = "not an image";
  EXPECT_THROW(resize_for_web({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 100, 80),
               std::runtime_error);
  EXPECT_THROW(resize_for_web({}, 100, 80), std::runtime_error);
}

}  // namespace
}  // namespace pelgo::media
