// read_image_metadata_cmd on files with and without EXIF.
#include "media_fixture.hpp"
#include "test_images.hpp"

namespace pelgo::media::testing {
namespace {

using MediaMetadata = MediaCommands;

TEST_F(MediaMetadata, ExifFieldsOfAJpeg) {
  write_jpeg(file("canon.jpg"), gradient(300, 200));
  // The trailing spaces of the model do not reach the camera id. The make is not repeated either,
  // because the model already begins with it, so the id is the trimmed model plus the serial.
  write_exif(file("canon.jpg"),
             {{"Exif.Image.Make", "Canon"},
              {"Exif.Image.Model", "Canon EOS R5  "},
              {"Exif.Photo.DateTimeOriginal", "2024:05:17 14:03:22"},
              {"Exif.Photo.BodySerialNumber", "0123"}},
             6);
  // Stored size and orientation word, not the EXIF rotation.
  EXPECT_EQ(ok("read_image_metadata_cmd", {{"filePath", file("canon.jpg")}}),
            (Json{{"width", 300},
                  {"height", 200},
                  {"orientation", "landscape"},
                  {"captured_at", "2024-05-17T14:03:22.000Z"},
                  {"camera_id", "Canon EOS R5 #0123"}}));

  write_jpeg(file("nikon.jpg"), gradient(200, 300));
  // No serial is written, so the id has no # part. The model starts with NIKON but not with the
  // whole make, so the make goes in front. The date has no time part and gives null.
  write_exif(file("nikon.jpg"), {{"Exif.Image.Make", "NIKON CORPORATION"},
                                 {"Exif.Image.Model", "NIKON Z 6_2"},
                                 {"Exif.Photo.DateTimeOriginal", "2024:05:17"}});
  Json nikon = ok("read_image_metadata_cmd", {{"filePath", file("nikon.jpg")}});
  EXPECT_EQ(nikon["orientation"], "portrait");
  EXPECT_TRUE(nikon["captured_at"].is_null());
  EXPECT_EQ(nikon["camera_id"], "NIKON CORPORATION NIKON Z 6_2");
}

TEST_F(MediaMetadata, PngWithoutExif) {
  write_png(file("square.png"), solid(800, 800, 10));
  // The whole object is compared, so the two EXIF fields must be present as nulls; leaving the
  // keys out would fail.
  EXPECT_EQ(ok("read_image_metadata_cmd", {{"filePath", file("square.png")}}),
            (Json{{"width", 800},
                  {"height", 800},
                  {"orientation", "square"},
                  {"captured_at", nullptr},
                  {"camera_id", nullptr}}));
}

TEST_F(MediaMetadata, RawAndBrokenFilesFail) {
  write_dng(file("IMG_1.CR3"), 64, 48, 1);
  write_dng(file("IMG_2.dng"), 64, 48, 1);
  // The PNG signature is intact and only what follows is junk, so the name and the first eight
  // bytes alone do not reveal the damage.
  pelgo::testing::write_file(dir / "broken.png", "\x89PNG\r\n\x1A\nnope");
  for (const char* name : {"IMG_1.CR3", "IMG_2.dng", "broken.png", "missing.jpg"}) {
    const std::string p = file(name);
    const std::string err = fails("read_image_metadata_cmd", {{"filePath", p}});
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The reason after the colon is left open, since it differs between the files.
    EXPECT_EQ(err.rfind("Failed to open image '" + p + "': ", 0), 0u) << err;
  }
}

}  // namespace
}  // namespace pelgo::media::testing
