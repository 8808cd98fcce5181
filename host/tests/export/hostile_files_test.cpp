// Small hostile files: each is refused without a crash and within a 256 MB memory budget.
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include <zlib.h>

#include "contained.hpp"
#include "media/develop.hpp"
#include "media/file_bytes.hpp"
#include "media/timed_task.hpp"
#include "media_fixture.hpp"
#include "test_images.hpp"

namespace pelgo::media::testing {
namespace {

constexpr std::uint64_t kBudget = 256ull << 20;

std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string png_chunk(const std::string& type, const std::string& data, std::uint32_t declared) {
  const std::string body = type + data;
  return be32(declared) + body +
         be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}
std::string png_ihdr(std::uint32_t w, std::uint32_t h) {
  const std::string ihdr = be32(w) + be32(h) + std::string{8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", ihdr, 13);
}

// A GIF whose only frame is 0 pixels wide.
// An OpenEXR header whose channel list declares 55 bytes but ends after 37: a reader that
// follows the list instead of the declared size finds an attribute of 1.5 GB in the rest.
std::string exr_short_channel_list() {
  const std::string channel = std::string(1, '\0') + le32(1) + std::string(4, '\0') + le32(1) + le32(1);
  const std::string list = "B" + channel + "G" + channel + std::string(1, '\0');
  const std::string forged = std::string("y\0t\0", 4) + le32(0x60000000) + std::string(10, '\0');
  return std::string("\x76\x2f\x31\x01", 4) + le32(2) + std::string("channels\0chlist\0", 16) + le32(55) +
         list + forged + std::string(1, '\0') + std::string(64, '\x01');
}

std::string gif_zero_width() {
  return std::string("GIF89a") + le16(10) + le16(10) + std::string{char(0x80), 0, 0} + std::string(6, '\0') +
         "," + le16(0) + le16(0) + le16(0) + le16(10) + std::string{0, 2, 2, 0x4C, 1, 0, 0x3B};
}

// A run-length Radiance scanline that ends after a few bytes.
std::string hdr_truncated() {
  return std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 16\n") +
         std::string{2, 2, 0, 16, 5, 'a', 'b'};
}

std::string bmp_header(std::uint32_t w, std::uint32_t h) {
  return "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(w) + le32(h) + le16(1) + le16(24) + le32(0) +
         le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
}

std::string tga_header(unsigned w, unsigned h) {
  return std::string{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0} + le16(w) + le16(h) + std::string{24, 0};
}

std::string webp_lossless_header(std::uint32_t w, std::uint32_t h) {
  const std::uint32_t bits = (w - 1) | (h - 1) << 14;
  const std::string vp8l = "VP8L" + le32(5) + std::string{0x2F} + le32(bits) + std::string(1, '\0');
  return "RIFF" + le32(std::uint32_t(4 + vp8l.size())) + "WEBP" + vp8l;
}

std::string tiff_header(std::uint32_t w, std::uint32_t h) {
  std::string t("II*\0\x08\0\0\0", 8);
  const std::uint32_t data_at = 8 + 2 + 8 * 12 + 4;
  const std::tuple<unsigned, unsigned, std::uint32_t> entries[] = {
      {256, 4, w},       {257, 4, h}, {258, 3, 8}, {262, 3, 1},
      {273, 4, data_at}, {277, 3, 1}, {278, 4, h}, {279, 4, 16}};
  t += le16(8);
  for (auto [tag, type, value] : entries)
    t += le16(tag) + le16(type) + le32(1) + (type == 3 ? le16(value) + le16(0) : le32(value));
  return t + le32(0) + std::string(16, '\0');
}

// A real small JPEG whose frame header is changed to declare `w` x `h`.
std::string jpeg_declaring(std::uint16_t w, std::uint16_t h) {
  auto bytes = encode_jpeg(gradient(64, 48), 80);
  std::string s(bytes.begin(), bytes.end());
  const auto sof = s.find("\xFF\xC0");
  s[sof + 5] = char(h >> 8), s[sof + 6] = char(h & 0xFF), s[sof + 7] = char(w >> 8),
          s[sof + 8] = char(w & 0xFF);
  return s;
}

std::string be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string box(const std::string& type, const std::string& body) {
  return be32(std::uint32_t(8 + body.size())) + type + body;
}
std::string full_box(const std::string& type, int version, std::uint32_t flags, const std::string& body) {
  return box(type, char(version) + be32(flags).substr(1) + body);
}
// The body of the first box of this type in a file written by libheif.
std::string box_body(const std::string& file, const std::string& type) {
  const auto at = file.find(type);
  const std::uint32_t size = std::uint32_t(std::uint8_t(file[at - 4])) << 24 |
                             std::uint32_t(std::uint8_t(file[at - 3])) << 16 |
                             std::uint32_t(std::uint8_t(file[at - 2])) << 8 | std::uint8_t(file[at - 1]);
  return file.substr(at + 4, size - 8);
}

// A HEIF whose primary picture is a one-tile grid: its properties say 64 x 64, its grid
// record says `w` x `h`. The tile is a real 64 x 48 HEVC picture.
std::string heif_grid(std::uint32_t w, std::uint32_t h) {
  pelgo::testing::TempDir tmp;
  write_heif(tmp / "tile.heic", solid(64, 48, 90));
  const std::string tile_file = pelgo::testing::read_file(tmp / "tile.heic");
  const std::string hvcc = box_body(tile_file, "hvcC"), tile = box_body(tile_file, "mdat");
  const std::string grid = std::string{0, 1, 0, 0} + be32(w) + be32(h);
  const std::string ftyp = box("ftyp", std::string("heic") + be32(0) + "mif1heic");
  auto meta_with = [&](std::uint32_t tile_at) {
    const std::string iloc =
        full_box("iloc", 1, 0,
                 std::string{0x44, 0x00} + be16(2) + be16(1) + be16(0) + be16(0) + be16(1) + be32(tile_at) +
                     be32(std::uint32_t(tile.size())) + be16(2) + be16(1) + be16(0) + be16(1) + be32(0) +
                     be32(std::uint32_t(grid.size())));
    const std::string iinf =
        full_box("iinf", 0, 0,
                 be16(2) + full_box("infe", 2, 1, be16(1) + be16(0) + "hvc1" + std::string(1, '\0')) +
                     full_box("infe", 2, 0, be16(2) + be16(0) + "grid" + std::string(1, '\0')));
    const std::string ipco = box("ipco", box("hvcC", hvcc) + full_box("ispe", 0, 0, be32(64) + be32(48)) +
                                             full_box("ispe", 0, 0, be32(64) + be32(64)));
    const std::string ipma = full_box(
        "ipma", 0, 0, be32(2) + be16(1) + std::string{2, char(0x81), 2} + be16(2) + std::string{1, 3});
    return full_box("meta", 0, 0,
                    full_box("hdlr", 0, 0, be32(0) + "pict" + std::string(13, '\0')) +
                        full_box("pitm", 0, 0, be16(2)) + iloc + iinf +
                        full_box("iref", 0, 0, box("dimg", be16(2) + be16(1) + be16(1))) +
                        box("iprp", ipco + ipma) + box("idat", grid));
  };
  const std::uint32_t tile_at = std::uint32_t(ftyp.size() + meta_with(0).size() + 8);
  return ftyp + meta_with(tile_at) + box("mdat", tile);
}

class HostileFiles : public ::testing::Test {
 protected:
  pelgo::testing::TempDir dir;

  // The develop step on the file, in a child held to the budget.
  std::string develop_contained(const std::string& name, const std::string& bytes) {
    pelgo::testing::write_file(dir / name, bytes);
    const auto path = dir / name;
    return contained(
        [&] {
          const auto data = read_file_bytes(path);
          const Decoded d = develop_source(path, data);
          return "decoded " + std::to_string(d.image.width) + "x" + std::to_string(d.image.height);
        },
        kBudget);
  }
};

TEST_F(HostileFiles, AreRefusedWithinTheMemoryBudget) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero_width.gif", gif_zero_width()},
      {"truncated.hdr", hdr_truncated()},
      {"declared.bmp", bmp_header(14000, 14000)},
      {"declared.ppm", "P6\n14000 14000\n255\n"},
      {"pixels_missing.bmp",
       bmp_header(5, 786451) + std::string(200, '\x7f')},  // under the free-pixel allowance
      {"pixels_missing.tga", tga_header(2000, 2000) + std::string(300, '\x7f')},
      {"header_cut.bmp", bmp_header(3000, 1000).substr(0, 30)},
      {"overflowing.pgm", "P5 6\n2" + std::string(26, '0')},
      {"overflowing_width.pgm", "P5 \f" + std::string(20, '0') + "800000064"},
      {"declared.tga", tga_header(14000, 14000)},
      {"declared.jpg", jpeg_declaring(14000, 14000)},
      {"header.png", png_ihdr(14000, 14000) +
                         png_chunk("IDAT", std::string{0x78, char(0x9C), 3, 0, 0, 0, 0, 1}, 8) +
                         png_chunk("IEND", "", 0)},
      {"text_bomb.png", png_ihdr(16, 12) + png_chunk("tEXt", "Comment\0x", 1u << 30)},
      {"header.webp", webp_lossless_header(14000, 14000)},
      {"header.tif", tiff_header(14000, 14000)},
      {"short_channel_list.exr", exr_short_channel_list()},
  };
  for (const Case& c : cases) {
    const std::string answer = develop_contained(c.name, c.bytes);
    EXPECT_EQ(answer.rfind("refused: ", 0), 0u) << c.name << " (" << c.bytes.size() << " bytes): " << answer;
  }
}

// LibRaw knows some sensor dumps by their byte count alone; ordinary pictures of such a size
// must still decode as themselves.
TEST_F(HostileFiles, PicturesOfARawDumpsSizeAreNotDevelopedAsRaw) {
  const auto png = [] {
    pelgo::testing::TempDir tmp;
    write_png(tmp / "p.png", gradient(16, 12));
    return pelgo::testing::read_file(tmp / "p.png");
  }();
  const auto jpeg_bytes = encode_jpeg(gradient(16, 12), 90);
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"padded.png", png},
                                    {"padded.jpg", std::string(jpeg_bytes.begin(), jpeg_bytes.end())}}) {
    std::string padded = bytes;
    padded.resize(614'400, '\0');
    EXPECT_EQ(develop_contained(name, padded), "decoded 16x12") << name;
  }
}

// A grid canvas far beyond what its properties declare: libheif's side limit refuses the
// larger, the decoding child's memory bound the other, and the program itself stays small.
TEST_F(HostileFiles, ForgedHeifCanvasesCostTheProgramNothing) {
  for (const std::uint32_t side : {28600u, 16000u}) {
    pelgo::testing::write_file(dir / "canvas.heic", heif_grid(side, side));
    const auto path = dir / "canvas.heic";
    const std::string answer = within_resident_budget(
        [&] {
          const Decoded d = develop_source(path, read_file_bytes(path));
          return "decoded " + std::to_string(d.image.width) + "x" + std::to_string(d.image.height);
        },
        kBudget);
    EXPECT_EQ(answer.rfind("refused: ", 0), 0u) << side << ": " << answer;
  }
  pelgo::testing::write_file(dir / "grid.heic", heif_grid(64, 64));
  EXPECT_EQ(develop_contained("grid.heic", pelgo::testing::read_file(dir / "grid.heic")), "decoded 64x64");
}

TEST_F(HostileFiles, SixteenBitPnmKeepsItsOwnSamples) {
  // Grey 0x8040 and 0xFFFF, then the RGB samples of one pixel, scaled from 0..65535 to 0..255.
  const std::string pgm =
      std::string("P5\n2 1\n65535\n") + std::string{char(0x80), 0x40, char(0xFF), char(0xFF)};
  const std::string ppm = std::string("P6\n1 1\n65535\n") + std::string{0x10, 0x01, 0x20, 0x02, 0x30, 0x03};
  pelgo::testing::write_file(dir / "deep.pgm", pgm);
  pelgo::testing::write_file(dir / "deep.ppm", ppm);
  const Decoded grey = develop_source(dir / "deep.pgm", read_file_bytes(dir / "deep.pgm"));
  ASSERT_EQ(grey.image.pixels.size(), 6u);
  EXPECT_EQ(grey.image.pixels, (std::vector<std::uint8_t>{0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF}));
  const Decoded rgb = develop_source(dir / "deep.ppm", read_file_bytes(dir / "deep.ppm"));
  EXPECT_EQ(rgb.image.pixels, (std::vector<std::uint8_t>{0x10, 0x20, 0x30}));
}

// A task whose command has timed out must not go on decoding in the background: the decoders
// that cannot be interrupted run in a child that is killed, LibRaw is told to stop.
TEST_F(HostileFiles, AbandonedDecodesStopAtTheTimeLimit) {
  using namespace std::chrono_literals;
  pelgo::testing::write_file(dir / "large.bmp",
                             bmp_header(4000, 3000) + std::string(4000 * 3000 * 3, '\x60'));
  write_dng(dir / "large.dng", 2000, 1500, 1);
  for (const char* name : {"large.bmp", "large.dng"}) {
    struct Seen {
      std::mutex mutex;
      std::optional<std::string> text;
    };
    auto seen = std::make_shared<Seen>();
    const auto path = dir / name;
    set_task_time_limit(1ms);
    const auto out = run_with_time_limit<int>([seen, path] {
      std::this_thread::sleep_for(20ms);  // the command has given up by now
      std::string text;
      try {
        const Decoded d = develop_source(path, read_file_bytes(path));
        text = "decoded " + std::to_string(d.image.width) + "x" + std::to_string(d.image.height);
      } catch (const MediaError& e) {
        text = e.what();
      }
      std::lock_guard lock(seen->mutex);
      seen->text = text;
      return 0;
    });
    set_task_time_limit(60s);
    EXPECT_EQ(out.end, TimedOutcome<int>::End::TimedOut);
    std::optional<std::string> text;
    for (int i = 0; i < 3000 && !text; ++i) {
      std::this_thread::sleep_for(10ms);
      std::lock_guard lock(seen->mutex);
      text = seen->text;
    }
    ASSERT_TRUE(text) << name << ": the abandoned decode never ended";
    EXPECT_NE(text->find("time limit"), std::string::npos) << name << ": " << *text;
  }
}

}  // namespace
}  // namespace pelgo::media::testing
