// compress_to_temp, compress_proof_to_temp and make_renditions_to_temp end to end on files the
// tests write.
#include <filesystem>
#include <regex>

#include "media/file_bytes.hpp"
#include "media_fixture.hpp"
#include "test_images.hpp"

namespace pelgo::media::testing {
namespace {

namespace fs = std::filesystem;

using MediaExport = MediaCommands;

// Reads the size from the written file, so the tests check the output itself and not what the
// reply says about it.
ImageSize exported_size(const Json& result) { return jpeg_file_size(result["temp_path"].get<std::string>()); }

// The bound applies to the width alone: 6000 x 4000 at 2400 gives 4000 * 2400 / 6000 = 1600 rows,
// while 2000 x 3000 stays as it is although its height exceeds 2400. A bound of 0 means no limit.
TEST_F(MediaExport, WidthBoundOnLargeJpegAndKeepsSmallerOnes) {
  write_jpeg(file("big.jpg"), gradient(6000, 4000));
  write_jpeg(file("tall.jpg"), gradient(2000, 3000));
  struct Case {
    std::string name;
    std::uint32_t max_width;
    ImageSize out;
  };
  for (const Case& c : {Case{"big.jpg", 2400, {2400, 1600}}, Case{"tall.jpg", 2400, {2000, 3000}},
                        Case{"big.jpg", 0, {6000, 4000}}}) {
    Json r = ok("compress_to_temp", export_args(file(c.name), c.max_width));
    ImageSize s = exported_size(r);
    EXPECT_EQ(s.width, c.out.width) << c.name << " " << c.max_width;
    EXPECT_EQ(s.height, c.out.height) << c.name << " " << c.max_width;
    EXPECT_EQ(r["original_path"], file(c.name));
    EXPECT_EQ(r["size"].get<std::uint64_t>(), fs::file_size(r["temp_path"].get<std::string>()));
  }
}

TEST_F(MediaExport, ShrunkOnLoadResultMatchesTheSourceContent) {
  // The 1/2-scale decode must still show the source: a ramp from 0 to 255 left to right.
  write_jpeg(file("ramp.jpg"), gradient(6000, 4000));
  Image out =
      read_jpeg(ok("compress_to_temp", export_args(file("ramp.jpg")))["temp_path"].get<std::string>());
  EXPECT_LT(out.pixels[0], 8);
  // Column 2399 is the last of a 2400-wide result, and each pixel takes 3 bytes. A decode that
  // lost or shifted columns would miss the bright end of the ramp.
  EXPECT_GT(out.row(0)[(2399) * 3], 247);
  // The green value at the centre of the 2400 x 1600 image, halfway up the ramp; the margin allows
  // for JPEG loss.
  EXPECT_NEAR(out.row(800)[1200 * 3 + 1], 128, 6);
}

TEST_F(MediaExport, FileNamingInTheExportFolder) {
  write_jpeg(file("IMG_0001.jpg"), gradient(64, 48));
  Json r = ok("compress_to_temp", export_args(file("IMG_0001.jpg")));
  const fs::path temp = r["temp_path"].get<std::string>();
  // The export folder must lie under the fixture's own directory, so the test leaves nothing in
  // the real temporary folder.
  EXPECT_EQ(temp.parent_path(), dir.path() / "pelgo_uploads");
  EXPECT_TRUE(std::regex_match(temp.filename().string(), std::regex(R"(IMG_0001_\d{13}\.jpg)"))) << temp;

  Json proof = ok("compress_proof_to_temp", {{"filePath", file("IMG_0001.jpg")}});
  EXPECT_TRUE(std::regex_match(fs::path(proof["temp_path"].get<std::string>()).filename().string(),
                               std::regex(R"(IMG_0001_proof_\d{13}\.jpg)")));
}

// Exports and proofs keep the stored 300 x 200 layout, while renditions are turned upright and
// come out as 200 x 300.
TEST_F(MediaExport, ExifOrientationIgnoredForExportAppliedForRenditions) {
  const std::uint8_t red[3] = {250, 0, 0}, blue[3] = {0, 0, 250};
  write_jpeg(file("sideways.jpg"), halves(300, 200, red, blue));
  write_exif(file("sideways.jpg"), {}, 6);  // shown rotated 90 degrees clockwise

  Image exported =
      read_jpeg(ok("compress_to_temp", export_args(file("sideways.jpg")))["temp_path"].get<std::string>());
  EXPECT_EQ(exported.width, 300u);
  EXPECT_EQ(exported.height, 200u);
  Image proof = read_jpeg(
      ok("compress_proof_to_temp", {{"filePath", file("sideways.jpg")}})["temp_path"].get<std::string>());
  EXPECT_EQ(proof.width, 300u);

  Json renditions = ok("make_renditions_to_temp", {{"filePath", file("sideways.jpg")}});
  Image display = read_jpeg(renditions[0]["temp_path"].get<std::string>());
  ASSERT_EQ(display.width, 200u);
  ASSERT_EQ(display.height, 300u);
  // Upright: the stored left half (red) is now the top half.
  EXPECT_GT(display.row(10)[100 * 3], 200);
  // Offset 2 is the blue value, read near the bottom; with the red check near the top it tells a
  // clockwise turn from a counterclockwise one, which has the same size.
  EXPECT_GT(display.row(290)[100 * 3 + 2], 200);
}

TEST_F(MediaExport, RenditionChainFromLargeSource) {
  write_jpeg(file("wide.jpg"), gradient(6000, 4000));
  Json r = ok("make_renditions_to_temp", {{"filePath", file("wide.jpg")}});
  ASSERT_EQ(r.size(), 4u);
  // The heights are rounded and show the chain. 4000 * 1600 / 6000 = 1066.67 gives 1067, and the
  // last is scaled from the 800 x 533 thumb: 533 * 520 / 800 = 346.45 gives 346. Scaled straight
  // from the source it would be 346.67, so 347.
  const std::pair<const char*, ImageSize> expected[] = {{"display", {1600, 1067}},
                                                        {"locked_display", {900, 600}},
                                                        {"thumb", {800, 533}},
                                                        {"locked_thumb", {520, 346}}};
  std::string stamp;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i]["name"], expected[i].first);
    const fs::path p = r[i]["temp_path"].get<std::string>();
    ImageSize s = jpeg_file_size(p);
    EXPECT_EQ(s.width, expected[i].second.width) << expected[i].first;
    EXPECT_EQ(s.height, expected[i].second.height) << expected[i].first;
    EXPECT_EQ(r[i]["size"].get<std::uint64_t>(), fs::file_size(p));
    std::smatch m;
    // The match results point into this string, so it has to be a named local that outlives them.
    const std::string name = p.filename().string();
    ASSERT_TRUE(std::regex_match(name, m, std::regex(R"(wide_(\d+)_r-([a-z_]+)\.jpg)"))) << name;
    EXPECT_EQ(m[2], expected[i].first);
    if (i == 0) stamp = m[1];
    EXPECT_EQ(m[1], stamp);  // one time stamp for all four
  }
}

// Renditions are never enlarged: 500 x 300 lies below even the smallest bound, 520, so all keep
// that size. The thin image shows that the longer side is bounded, and that a side never shrinks
// to nothing: 1 * 520 / 4000 = 0.13 is held at 1.
TEST_F(MediaExport, SmallAndThinRenditionSources) {
  write_png(file("small.png"), gradient(500, 300));
  write_png(file("thin.png"), gradient(1, 4000));
  Json small = ok("make_renditions_to_temp", {{"filePath", file("small.png")}});
  std::vector<std::uint64_t> sizes;
  for (const auto& r : small) {
    ImageSize s = jpeg_file_size(r["temp_path"].get<std::string>());
    EXPECT_EQ(s.width, 500u);
    EXPECT_EQ(s.height, 300u);
    sizes.push_back(r["size"]);
  }
  // Both have the same dimensions, so the difference in bytes comes from the JPEG quality.
  EXPECT_GT(sizes[0], sizes[3]);  // quality 90 against 72
  Json thin = ok("make_renditions_to_temp", {{"filePath", file("thin.png")}});
  ImageSize last = jpeg_file_size(thin[3]["temp_path"].get<std::string>());
  EXPECT_EQ(last.width, 1u);
  EXPECT_EQ(last.height, 520u);
}

TEST_F(MediaExport, RawFileDevelopsUprightWithItsOrientation) {
  // Stored 1500 x 1000, dark left half; orientation 6 turns it to 1000 x 1500, dark on top.
  write_dng(file("IMG_0001.CR3"), 1500, 1000, 6);
  Json r = ok("compress_to_temp", export_args(file("IMG_0001.CR3"), 800));
  EXPECT_TRUE(std::regex_match(fs::path(r["temp_path"].get<std::string>()).filename().string(),
                               std::regex(R"(IMG_0001_\d{13}\.jpg)")));
  Image up = read_jpeg(r["temp_path"].get<std::string>());
  ASSERT_EQ(up.width, 800u);  // the upright width is the bounded one
  // The turn comes before the bound: 1500 * 800 / 1000 = 1200. Bounding the stored width first
  // would give another size.
  ASSERT_EQ(up.height, 1200u);
  // The halves meet at row 600, so rows 500 to 700 are left out and a soft edge can't blur the
  // comparison.
  EXPECT_LT(mean(up, 0, 0, 800, 500), mean(up, 0, 700, 800, 1200) - 40);

  write_dng(file("wide.dng"), 1500, 1000, 1);
  ImageSize proof = exported_size(ok("compress_proof_to_temp", {{"filePath", file("wide.dng")}}));
  // Proofs are bounded on the longer side: 1000 * 1280 / 1500 = 853.33 gives 853. The upright file
  // below has the same numbers swapped, which a bound on the width alone would not produce.
  EXPECT_EQ(proof.width, 1280u);
  EXPECT_EQ(proof.height, 853u);
  Image proof_up = read_jpeg(
      ok("compress_proof_to_temp", {{"filePath", file("IMG_0001.CR3")}})["temp_path"].get<std::string>());
  EXPECT_EQ(proof_up.width, 853u);
  EXPECT_EQ(proof_up.height, 1280u);
  Json rend = ok("make_renditions_to_temp", {{"filePath", file("IMG_0001.CR3")}});
  ImageSize display = jpeg_file_size(rend[0]["temp_path"].get<std::string>());
  // Upright 1000 x 1500 is already within the display bound of 1600, so it is neither shrunk nor
  // enlarged.
  EXPECT_EQ(display.width, 1000u);
  EXPECT_EQ(display.height, 1500u);
}

TEST_F(MediaExport, WatermarkChangesPixelsOnlyWhenAsked) {
  write_png(file("flat.png"), solid(600, 400, 60));
  // Exports the same flat image each time and returns the decoded pixels. A null studio leaves the
  // argument out altogether, which is a different case from a blank name.
  auto pixels = [&](bool watermark, const char* studio, bool logo) {
    Json args = export_args(file("flat.png"), 2400, 100, watermark, logo);
    if (studio) args["studioName"] = studio;
    return read_jpeg(ok("compress_to_temp", args)["temp_path"].get<std::string>()).pixels;
  };
  const auto plain = pixels(false, nullptr, false);
  // Exact equality works because the same pixels at the same quality encode to the same bytes.
  EXPECT_EQ(pixels(false, "Studio", true), plain);  // watermark off ignores name and logo
  const auto marked = pixels(true, nullptr, false);
  EXPECT_NE(marked, plain);
  EXPECT_NE(pixels(true, " Studio Nine ", false), marked);  // the name is part of the label
  EXPECT_EQ(pixels(true, "   ", false), marked);            // a blank name is no name
}

TEST_F(MediaExport, QualityIsClamped) {
  write_png(file("q.png"), gradient(200, 100));
  auto bytes = [&](int q) {
    return read_file_bytes(
        ok("compress_to_temp", export_args(file("q.png"), 0, q))["temp_path"].get<std::string>());
  };
  // Compares whole files: 0 is raised to 1 and 250 lowered to 100.
  EXPECT_EQ(bytes(0), bytes(1));
  EXPECT_EQ(bytes(250), bytes(100));
  // Guards the two checks above, which would also pass if quality had no effect at all.
  EXPECT_NE(bytes(1), bytes(100));
}

TEST_F(MediaExport, OtherRasterFormats) {
  write_tiff(file("scan.tiff"), gradient(300, 200));
  // The first pixel is fully transparent but has a colour of its own. Blending it over white would
  // give 255 and over black 0, both outside the margin of 4 around 10.
  write_png(file("alpha.png"), Image{2, 1, 4, {10, 20, 30, 0, 40, 50, 60, 255}});
  write_heif(file("phone.heic"), solid(64, 48, 180));
  // A width of 150 halves the 300 x 200 scan, so the height must be 100.
  EXPECT_EQ(exported_size(ok("compress_to_temp", export_args(file("scan.tiff"), 150))).height, 100u);
  Image heic =
      read_jpeg(ok("compress_to_temp", export_args(file("phone.heic"), 32))["temp_path"].get<std::string>());
  EXPECT_EQ(heic.width, 32u);
  EXPECT_EQ(heic.height, 24u);
  EXPECT_NEAR(mean(heic, 0, 0, 32, 24), 180, 6);
  Image a = read_jpeg(
      ok("compress_to_temp", export_args(file("alpha.png"), 0, 100))["temp_path"].get<std::string>());
  EXPECT_NEAR(a.pixels[0], 10, 4);  // alpha dropped, colour kept
}

}  // namespace
}  // namespace pelgo::media::testing
