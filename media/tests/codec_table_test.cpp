// The codec table's lookups: which format the first bytes and the extension name.
#include <gtest/gtest.h>

#include <string>

#include "media/codec_table.hpp"

namespace pelgo::media {
namespace {

using std::string_literals::operator""s;

// The view borrows the string's memory, so the string must outlive it; size() also counts the zero
// bytes inside a signature.
Bytes bytes_of(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// One icon entry of 4 bytes right after the 22-byte directory.
const std::string kIco =
    "\0\0\1\0\1\0"s + "\x10\x10\0\0\1\0\x20\0"s + "\4\0\0\0"s + "\x16\0\0\0"s + "\x89PNG"s;

// Sets accepted signatures beside near misses that must give no format, such as GIF88a or a RIFF
// file that holds WAVE.
TEST(MediaCodecTable, SignaturesInTheirOrder) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<RasterFormat> format;
  };
  // The s suffix takes the literal's full length, so "II*\0"s has 4 bytes and "II*"s has 3. The
  // ftyp texts are literals of their own because \x18 followed by f would read as one longer hex
  // escape. kIco is 26 bytes and its entry fills 22 to 26, so cutting it to 24 leaves the entry 2
  // bytes short. TGA has no leading signature, so its header must give nullopt.
  const Case cases[] = {
      {"jpeg", "\xFF\xD8\xFF\xE0"s, RasterFormat::Jpeg},
      {"png", "\x89PNG\r\n\x1A\n"s, RasterFormat::Png},
      {"gif87", "GIF87a"s, RasterFormat::Gif},
      {"gif89", "GIF89a"s, RasterFormat::Gif},
      {"gif88", "GIF88a"s, std::nullopt},
      {"tiff le", "II*\0"s, RasterFormat::Tiff},
      {"tiff be", "MM\0*"s, RasterFormat::Tiff},
      {"tiff byte order mixed", "MM*\0"s, std::nullopt},
      {"tiff cut short", "II*"s, std::nullopt},
      {"webp", "RIFF\0\0\0\0WEBP"s, RasterFormat::Webp},
      {"riff wave", "RIFF\0\0\0\0WAVE"s, std::nullopt},
      {"heic",
       "\0\0\0\x18"
       "ftypheic"s,
       RasterFormat::Heif},
      {"avif",
       "\0\0\0\x18"
       "ftypavif"s,
       RasterFormat::Heif},
      {"mp4",
       "\0\0\0\x18"
       "ftypmp42"s,
       std::nullopt},
      {"farbfeld", "farbfeld"s, RasterFormat::Farbfeld},
      {"radiance", "#?RADIANCE\n"s, RasterFormat::Hdr},
      {"rgbe", "#?RGBE\n"s, RasterFormat::Hdr},
      {"exr", "\x76\x2F\x31\x01"s, RasterFormat::Exr},
      {"ico", kIco, RasterFormat::Ico},
      {"ico entry past the end", kIco.substr(0, 24), std::nullopt},
      {"bmp", "BM"s, RasterFormat::Bmp},
      {"pnm plain", "P1"s, RasterFormat::Pnm},
      {"pnm binary", "P6"s, RasterFormat::Pnm},
      {"pam", "P7"s, std::nullopt},
      // A HEIF brand at offset 4 wins over the formats sniffed after it.
      {"bmp with a brand", "BM\0\0ftypmif1"s, RasterFormat::Heif},
      {"pnm with a brand", "P6\0\0ftypheic"s, RasterFormat::Heif},
      {"tga", "\0\0\2\0\0\0\0\0\0\0\0\0\3\0\2\0\x18\0"s, std::nullopt},
      {"empty", ""s, std::nullopt},
  };
  // EXPECT lets the loop go on after a mismatch, and the name tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(format_from_signature(bytes_of(c.bytes)), c.format) << c.name;
}

// Only the last suffix of the file name counts: "a.jpg.txt" is judged by .txt, the dot in
// "dir.jpg/a" belongs to the directory, and ".jpg" is a whole name without a suffix.
TEST(MediaCodecTable, ExtensionsAnyCase) {
  struct Case {
    const char* path;
    std::optional<RasterFormat> format;
  };
  const Case cases[] = {
      {"a.JPG", RasterFormat::Jpeg},  {"a.jfif", RasterFormat::Jpeg}, {"a.png", RasterFormat::Png},
      {"a.Tif", RasterFormat::Tiff},  {"a.tiff", RasterFormat::Tiff}, {"a.webp", RasterFormat::Webp},
      {"a.gif", RasterFormat::Gif},   {"a.HEIC", RasterFormat::Heif}, {"a.hif", RasterFormat::Heif},
      {"a.avif", RasterFormat::Heif}, {"a.dib", RasterFormat::Bmp},   {"a.vst", RasterFormat::Tga},
      {"a.pgm", RasterFormat::Pnm},   {"a.hdr", RasterFormat::Hdr},   {"a.ff", RasterFormat::Farbfeld},
      {"a.ico", RasterFormat::Ico},   {"a.exr", RasterFormat::Exr},   {"dir.jpg/a", std::nullopt},
      {"a.", std::nullopt},           {".jpg", std::nullopt},         {"a.nef", std::nullopt},
      {"a.jpg.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(format_from_extension(c.path), c.format) << c.path;
}

}  // namespace
}  // namespace pelgo::media
