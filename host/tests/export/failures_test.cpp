// Error texts of the media commands and hostile inputs: each a clear error, never a crash.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <zlib.h>

#include "media/image.hpp"
#include "media_fixture.hpp"
#include "test_images.hpp"

namespace pelgo::media::testing {
namespace {

namespace fs = std::filesystem;
using MediaFailures = MediaCommands;

// The length field counts only the data, while the checksum covers the type and the data, so the
// chunk is well formed whatever it holds. An empty IEND gives a zero length, four type letters and
// a checksum, 12 bytes in all. Correct checksums let a decoder get as far as the declared size
// instead of stopping at a damaged chunk.
std::string png_chunk(const std::string& type, const std::string& data) {
  auto be32 = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  const std::string body = type + data;
  return be32(std::uint32_t(data.size())) + body +
         be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A valid PNG header declaring 100000 x 100000 RGB pixels over a few bytes of data.
std::string png_bomb() {
  // Each side is the big-endian number 0x000186A0, which is 100000. At 8 bits and three channels
  // the unpacked picture would need 30 GB, so the refusal has to come from the header alone.
  std::string ihdr = {0, 1, char(0x86), char(0xA0), 0, 1, char(0x86), char(0xA0), 8, 2, 0, 0, 0};
  std::string idat = {0x78, char(0x9C), 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  return std::string("\x89PNG\r\n\x1A\n", 8) + png_chunk("IHDR", ihdr) + png_chunk("IDAT", idat) +
         png_chunk("IEND", "");
}

// Little-endian TIFF claiming 1000000 x 1000000 8-bit grey pixels in one 16-byte strip.
std::string absurd_tiff() {
  // The explicit length 8 keeps the NUL bytes; without it the string would end after "II*". The
  // last four bytes are the directory's offset, 8, so the directory must follow the header
  // directly.
  std::string t("II*\0\x08\0\0\0", 8);
  auto u16 = [&](std::uint16_t v) {
    t += char(v & 0xFF);
    t += char(v >> 8);
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) t += char((v >> (8 * i)) & 0xFF);
  };
  // Position of the first byte behind the directory: 8 for the header, 2 for the entry count, 9
  // entries of 12 bytes and 4 for the next-directory offset, 122 in all. Adding an entry means
  // changing this 9 and the count written below.
  const std::uint32_t data_at = 8 + 2 + 9 * 12 + 4;
  // Tag, field type and value, in the ascending tag order that TIFF requires. Rows per strip (278)
  // equals the height, so a single strip offset and a single byte count describe the whole
  // picture.
  const std::tuple<std::uint16_t, std::uint16_t, std::uint32_t> entries[] = {
      {256, 4, 1000000}, {257, 4, 1000000}, {258, 3, 8},       {259, 3, 1}, {262, 3, 1},
      {273, 4, data_at}, {277, 3, 1},       {278, 4, 1000000}, {279, 4, 16}};
  u16(9);
  for (auto [tag, type, value] : entries) {
    u16(tag);
    u16(type);
    u32(1);
    // Type 3 is a 16-bit value, which sits in the first half of the four-byte value field; the
    // zero fills the rest and keeps the entry at 12 bytes.
    if (type == 3) {
      u16(std::uint16_t(value));
      u16(0);
    } else {
      u32(value);
    }
  }
  // A zero offset ends the list of directories. The 16 bytes appended next land exactly at
  // data_at.
  u32(0);
  t += std::string(16, '\0');
  return t;
}

TEST_F(MediaFailures, HostileInputsGiveClearErrors) {
  // Cutting a real JPEG in half leaves an intact header with the picture data missing, so this
  // case tests the data running out, not a bad header.
  write_jpeg(file("whole.jpg"), gradient(400, 300));
  const std::string whole = pelgo::testing::read_file(file("whole.jpg"));
  struct Case {
    std::string name, bytes, says;
  };
  // The last column is a fragment that the error must contain. The two "megapixels" cases declare
  // 10,000 and 1,000,000 megapixels in very few bytes.
  const Case cases[] = {
      {"truncated.jpg", whole.substr(0, whole.size() / 2), "truncated"},
      {"empty.jpg", "", "empty"},
      {"bomb.png", png_bomb(), "megapixels"},
      {"absurd.tif", absurd_tiff(), "megapixels"},
      {"notes.jpg", "these are my notes, not a photo\n", "JPEG"},
  };
  for (const Case& c : cases) {
    pelgo::testing::write_file(dir / c.name, c.bytes);
    const std::string p = file(c.name);
    const std::string prefix = "Compression failed for '" + p + "': Failed to open image '" + p + "': ";
    const std::string err = fails("compress_to_temp", export_args(p));
    // Searching backwards from position 0 can only match at the start, so this is a "starts with"
    // test; the reason after the prefix stays free to vary.
    EXPECT_EQ(err.rfind(prefix, 0), 0u) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // This command puts no prefix of its own before the open error, unlike the two compress
    // commands.
    EXPECT_EQ(
        fails("make_renditions_to_temp", {{"filePath", p}}).rfind("Failed to open image '" + p + "': ", 0),
        0u);
    EXPECT_EQ(fails("compress_proof_to_temp", {{"filePath", p}})
                  .rfind("Proof compression failed for '" + p + "': Failed to open image '" + p + "': ", 0),
              0u);
  }
  EXPECT_FALSE(fs::exists(dir / "pelgo_uploads")) << "no file is written before the export succeeds";
}

TEST_F(MediaFailures, OpenErrorsNameTheFile) {
  const std::string missing = file("missing.jpg");
  EXPECT_EQ(fails("compress_to_temp", export_args(missing)), "Compression failed for '" + missing +
                                                                 "': Failed to open image '" + missing +
                                                                 "': No such file or directory");
  // The file exists and can be read, so the missing extension is the only reason left for the
  // failure.
  pelgo::testing::write_file(dir / "README", "plain text without an extension");
  const std::string noext = file("README");
  EXPECT_EQ(fails("compress_to_temp", export_args(noext)),
            "Compression failed for '" + noext + "': Failed to open image '" + noext +
                "': the file extension is not a supported image format");
  EXPECT_EQ(fails("make_renditions_to_temp", {{"filePath", missing}}),
            "Failed to open image '" + missing + "': No such file or directory");
}

TEST_F(MediaFailures, TempFolderAndWriteFailures) {
  write_png(file("ok.png"), gradient(20, 10));
  // The temp folder's parent is a file, and there is no runtime folder: no folder can be made.
  pelgo::testing::write_file(dir / "blocker", "x");
  ::setenv("TMPDIR", file("blocker").c_str(), 1);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The text is copied because the pointer from getenv may not outlive unsetenv. The optional
  // keeps "not set" apart from "set but empty".
  const std::optional<std::string> saved_runtime =
      runtime ? std::optional<std::string>(runtime) : std::nullopt;
  ::unsetenv("XDG_RUNTIME_DIR");
  const std::string mkdir_err = fails("compress_to_temp", export_args(file("ok.png")));
  EXPECT_EQ(mkdir_err.rfind("Failed to create temp dir: ", 0), 0u) << mkdir_err;
  EXPECT_EQ(fails("make_renditions_to_temp", {{"filePath", file("ok.png")}})
                .rfind("Failed to create temp dir: ", 0),
            0u);

  // Restored before the second half, and only if it was set before. The checks above are EXPECTs,
  // so a failed one still lets control reach this line.
  if (saved_runtime) ::setenv("XDG_RUNTIME_DIR", saved_runtime->c_str(), 1);

  // The temp folder takes no bytes (even for root): files may not grow past one byte.
  fs::create_directories(dir / "small");
  ::setenv("TMPDIR", file("small").c_str(), 1);
  struct rlimit saved_limit {};
  ::getrlimit(RLIMIT_FSIZE, &saved_limit);
  // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write fails with an error that the command can report.
  auto saved_signal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved_limit;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without privileges.
  tiny.rlim_cur = 1;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  // The limit holds for the whole process, including test output that goes to a file. The three
  // errors are therefore only collected here and checked after the limit is back.
  const std::string write_err = fails("compress_to_temp", export_args(file("ok.png")));
  const std::string proof_err = fails("compress_proof_to_temp", {{"filePath", file("ok.png")}});
  const std::string rendition_err = fails("make_renditions_to_temp", {{"filePath", file("ok.png")}});
  ::setrlimit(RLIMIT_FSIZE, &saved_limit);
  // The signal goes back after the limit; in the other order, a write in between could end the
  // process.
  std::signal(SIGXFSZ, saved_signal);
  EXPECT_EQ(write_err.rfind("Failed to write temp file '" + file("small") + "/pelgo_uploads/ok_", 0), 0u)
      << write_err;
  EXPECT_EQ(proof_err.rfind("Failed to write proof temp '", 0), 0u) << proof_err;
  EXPECT_EQ(rendition_err.rfind("Failed to write rendition temp '", 0), 0u) << rendition_err;
}

TEST_F(MediaFailures, ArgumentsAreChecked) {
  // Only the ok flag is checked here, so the wording of argument errors can change without
  // breaking this test.
  EXPECT_FALSE(call("compress_to_temp", {{"filePath", "x.jpg"}}).ok);
  EXPECT_FALSE(call("compress_to_temp", export_args("x.jpg", 10, 300)).ok);  // quality is 8-bit
  EXPECT_FALSE(call("make_renditions_to_temp", Json::object()).ok);
  EXPECT_FALSE(call("read_image_metadata_cmd", {{"filePath", 5}}).ok);
}

TEST_F(MediaFailures, VideoCommandsAnswerWithTheirFixedErrors) {
  // The file is never created, yet the answer names the platform and not a missing file.
  EXPECT_EQ(fails("generate_video_poster", {{"filePath", file("nowhere.mp4")}}),
            "Video poster generation is only available on macOS");
  EXPECT_EQ(
      fails("generate_video_poster", {{"filePath", file("nowhere.mp4")}, {"watermarkLabel", "PREVIEW"}}),
      "Video poster generation is only available on macOS");
  EXPECT_EQ(fails("video_thumbnail", {{"filePath", ""}}),
            "Quick Look thumbnails are only available on macOS");
}

}  // namespace
}  // namespace pelgo::media::testing
