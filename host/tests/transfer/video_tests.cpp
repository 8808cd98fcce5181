// Resumable (tus) and simple multipart video uploads over loopback HTTP.
#include <gtest/gtest.h>

#include "core/args.hpp"
#include "base/testing/temp_dir.hpp"
#include "transfer/loopback.hpp"
#include "transfer/media_type.hpp"
#include "transfer/video_upload.hpp"

namespace pelgo::transfer {
namespace {

using testing::LoopbackServer;
using testing::TempDir;

// The hash so far goes in as h, so hashing piece by piece equals hashing the whole: fnv1a(fnv1a(s,
// a), b) is the hash of a followed by b. The endpoint relies on this to check chunks as they come.
// The loop variable is unsigned so that bytes above 0x7F are not sign-extended before the xor.
std::uint64_t fnv1a(std::uint64_t h, std::string_view bytes) {
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}
// Both sides of a comparison have to start from this value, or equal bytes would give different
// checksums.
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ULL;

// A tus endpoint that holds the offset and a running checksum of what it accepted.
struct TusEndpoint {
  std::mutex mutex;
  std::optional<std::uint64_t> head_offset;  // what HEAD reports; nullopt: no header
  // What PATCH is checked against. It is separate from head_offset, so a test can make HEAD report
  // something else than the endpoint really holds.
  std::uint64_t offset = 0;
  std::uint64_t checksum = kFnvStart;
  std::vector<std::pair<std::uint64_t, std::size_t>> patches;  // offset, length
  std::optional<std::uint64_t> conflict_at;                    // answer 409 at this offset

  void mount(httplib::Server& http) {
    http.Options("/.*", [](const httplib::Request&, httplib::Response&) {});
    // HEAD is answered here, ahead of routing, and every other method is passed on as Unhandled to
    // the registered routes.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (req.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
      std::lock_guard lock(mutex);
      res.status = req.get_header_value("Tus-Resumable") == "1.0.0" ? 200 : 412;
      if (head_offset) res.set_header("Upload-Offset", std::to_string(*head_offset));
      return httplib::Server::HandlerResponse::Handled;
    });
    http.Patch("/video", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      std::uint64_t at = std::stoull(req.get_header_value("Upload-Offset"));
      // Recorded before the checks, so patches lists refused chunks as well as accepted ones.
      patches.emplace_back(at, req.body.size());
      // An empty conflict_at compares unequal to any number, so the forced conflict is off by
      // default. The other conditions demand that the chunk starts exactly where the last one
      // ended and carries the headers the protocol needs. A refusal leaves offset and checksum as
      // they were.
      if (conflict_at == at || at != offset || req.get_header_value("Tus-Resumable") != "1.0.0" ||
          req.get_header_value("Content-Type") != "application/offset+octet-stream" ||
          req.get_header_value("Content-Length") != std::to_string(req.body.size())) {
        res.status = 409;
        res.set_content("offset mismatch", "text/plain");
        return;
      }
      // Safe to append to the running hash, since the check above has established that this body
      // follows directly on what was accepted before.
      checksum = fnv1a(checksum, req.body);
      offset += req.body.size();
      res.status = 204;
      res.set_header("Upload-Offset", std::to_string(offset));
    });
  }
};

class TransferTusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tus.mount(server.http());
    server.start();
  }
  VideoUpload upload(const std::filesystem::path& file) { return {server.url("/video"), file, "v-1"}; }
  // Checks the name and file id of each event on the way, so a test that compares the returned
  // byte counts has covered those fields too.
  std::vector<std::uint64_t> sent_events() {
    std::vector<std::uint64_t> out;
    for (const auto& e : events->events()) {
      EXPECT_EQ(e.name, "upload-progress");
      EXPECT_EQ(e.payload["file_id"], "v-1");
      out.push_back(e.payload["bytes_sent"].get<std::uint64_t>());
    }
    return out;
  }

  // Two full chunks and 1,000 bytes, written once for the whole suite.
  static void SetUpTestSuite() {
    big_dir = new TempDir;
    big_bytes = new std::string(testing::pattern_bytes(2 * kTusChunkSize + 1000));
    testing::write_file(*big_dir / "clip.mp4", *big_bytes);
  }
  static void TearDownTestSuite() {
    delete big_dir;
    delete big_bytes;
  }
  static std::filesystem::path big_file() { return *big_dir / "clip.mp4"; }

  // Set only between SetUpTestSuite and TearDownTestSuite. They are pointers because those hooks
  // are static and decide when the directory and bytes are made and deleted. Tests must treat the
  // file as read-only, since they all share it.
  static inline TempDir* big_dir = nullptr;
  static inline std::string* big_bytes = nullptr;
  TempDir dir;
  LoopbackServer server;
  TusEndpoint tus;
  testing::EventScope events;
};

TEST_F(TransferTusTest, FreshUploadSendsThreeChunksAndFourEvents) {
  UploadResult r = upload_video_tus(upload(big_file()));
  EXPECT_TRUE(r.success) << r.error.value_or("");
  using P = std::pair<std::uint64_t, std::size_t>;
  EXPECT_EQ(tus.patches,
            (std::vector<P>{{0, kTusChunkSize}, {kTusChunkSize, kTusChunkSize}, {2 * kTusChunkSize, 1000}}));
  EXPECT_EQ(tus.checksum, fnv1a(kFnvStart, *big_bytes));
  // One event more than there are chunks: the starting offset is reported first, then the total
  // after each accepted chunk.
  EXPECT_EQ(sent_events(),
            (std::vector<std::uint64_t>{0, kTusChunkSize, 2 * kTusChunkSize, 2 * kTusChunkSize + 1000}));
  EXPECT_EQ(events->events().back().payload["total_bytes"], 2 * kTusChunkSize + 1000);
}

TEST_F(TransferTusTest, ResumesAtTheServersOffset) {
  // The three values have to agree. head_offset tells the client where to resume, offset makes the
  // endpoint accept a chunk there, and checksum stands for the first chunk already received. With
  // offset left at 0 the first PATCH would be answered with 409.
  tus.head_offset = kTusChunkSize;
  tus.offset = kTusChunkSize;
  tus.checksum = fnv1a(kFnvStart, std::string_view(*big_bytes).substr(0, kTusChunkSize));
  UploadResult r = upload_video_tus(upload(big_file()));
  EXPECT_TRUE(r.success) << r.error.value_or("");
  EXPECT_EQ(tus.patches.size(), 2u);
  EXPECT_EQ(tus.patches.front().first, kTusChunkSize);
  EXPECT_EQ(tus.checksum, fnv1a(kFnvStart, *big_bytes));
  // The first event is the resumed offset and not 0, so progress doesn't seem to start over.
  EXPECT_EQ(sent_events(),
            (std::vector<std::uint64_t>{kTusChunkSize, 2 * kTusChunkSize, 2 * kTusChunkSize + 1000}));
}

TEST_F(TransferTusTest, NothingToSendSucceedsWithoutEvents) {
  testing::write_file(dir / "empty.mp4", "");
  testing::write_file(dir / "done.mp4", "0123456789");
  // Ten is the exact size of done.mp4, so the server already has everything.
  tus.head_offset = 10;
  EXPECT_TRUE(upload_video_tus(upload(dir / "done.mp4")).success);
  // Cleared before the second upload, so the empty file is tried with no offset reported: it
  // starts at 0, which is also its end.
  tus.head_offset.reset();
  EXPECT_TRUE(upload_video_tus(upload(dir / "empty.mp4")).success);
  EXPECT_TRUE(tus.patches.empty());
  EXPECT_TRUE(events->events().empty());
}

TEST_F(TransferTusTest, UnusableOffsetStartsFromZero) {
  // A single leading plus is accepted, and the range goes up to the largest 64-bit value.
  EXPECT_EQ(parse_upload_offset("+52428800"), 52428800u);
  EXPECT_EQ(parse_upload_offset("18446744073709551615"), UINT64_MAX);
  // Refused are texts without digits, a minus sign, anything after or between the digits,
  // hexadecimal, non-ASCII bytes, and 18446744073709551616, which is one more than fits in 64
  // bits.
  for (const char* bad : {"", "+", "-1", "12a", "1 2", "0x10", "18446744073709551616", "caf\xC3\xA9"})
    EXPECT_EQ(parse_upload_offset(std::string(bad)), std::nullopt) << bad;
  EXPECT_EQ(parse_upload_offset(std::nullopt), std::nullopt);

  // A HEAD that fails outright (nothing listens) also starts at 0, and the chunk then fails.
  testing::write_file(dir / "a.mp4", "abc");
  std::string closed;
  {
    testing::RawListener gone(testing::RawListener::Mode::kSilent);
    closed = gone.url("/video");
  }
  UploadResult r = upload_video_tus({closed, dir / "a.mp4", "v-1"});
  EXPECT_FALSE(r.success);
  EXPECT_TRUE(r.error->starts_with("Request failed at offset 0: ")) << *r.error;
}

TEST_F(TransferTusTest, RejectedChunkNamesItsOffset) {
  testing::write_file(dir / "a.mp4", testing::pattern_bytes(2500));
  tus.conflict_at = 1000;
  // The second argument sets the chunk size, so 2,500 bytes would go out at offsets 0, 1000 and
  // 2000. The first chunk is accepted and the second refused, which ends the upload. The events
  // stop at 1000, the last offset that was confirmed.
  UploadResult r = upload_video_tus(upload(dir / "a.mp4"), 1000);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.error, "HTTP 409 Conflict at offset 1000: offset mismatch");
  EXPECT_EQ(sent_events(), (std::vector<std::uint64_t>{0, 1000}));
}

TEST_F(TransferTusTest, DroppedConnectionMidChunkIsARequestFailure) {
  testing::write_file(dir / "a.mp4", testing::pattern_bytes(3'000'000));
  testing::RawListener dropper(testing::RawListener::Mode::kDropAfter, 100'000);
  UploadResult r = upload_video_tus({dropper.url("/video"), dir / "a.mp4", "v-1"});
  EXPECT_FALSE(r.success);
  // The offset named is where the failing chunk began, not how many of its bytes had left before
  // the connection broke.
  EXPECT_TRUE(r.error->starts_with("Request failed at offset 0: ")) << *r.error;
}

TEST_F(TransferTusTest, LocalFileFailuresReject) {
  const auto missing = dir / "missing.mp4";
  try {
    upload_video_tus(upload(missing));
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Failed to open file '" + missing.string() + "': No such file or directory");
  }
}

class TransferSimpleVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.http().Post("/direct", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++posts;
      content_length = req.get_header_value("Content-Length");
      // A part under another field name counts as missing and is answered with 400, so a success
      // in these tests also proves the name "file".
      if (!req.has_file("file")) {
        res.status = 400;
        res.set_content("no file part", "text/plain");
        return;
      }
      part = req.get_file_value("file");
      // Answers 201 and not 200, so the client has to accept other success codes too.
      res.status = 201;
    });
    server.http().Post("/full", [](const httplib::Request&, httplib::Response& res) {
      res.status = 413;
      res.set_content("too big", "text/plain");
    });
    server.start();
  }
  std::mutex mutex;
  int posts = 0;
  std::string content_length;
  httplib::MultipartFormData part;
  TempDir dir;
  LoopbackServer server;
};

TEST_F(TransferSimpleVideoTest, PostsOneStreamedPartNamedFile) {
  const std::string bytes = testing::pattern_bytes(200'000);
  testing::write_file(dir / "holiday clip.mp4", bytes);
  UploadResult r = upload_video_simple({server.url("/direct"), dir / "holiday clip.mp4", "v-2"}, "video/mp4");
  EXPECT_TRUE(r.success) << r.error.value_or("");
  EXPECT_EQ(part.filename, "holiday clip.mp4");
  EXPECT_EQ(part.content_type, "video/mp4");
  EXPECT_TRUE(part.content == bytes);
  EXPECT_FALSE(content_length.empty());  // the total length is declared, not chunked
}

TEST_F(TransferSimpleVideoTest, NonUnicodeFileNameBecomesVideo) {
  // The bytes FF and FE can't occur in UTF-8. Only the name sent along is replaced, by "video"
  // without an extension; the file is still opened under its real name and its content arrives
  // whole.
  const auto odd = dir / std::string("clip\xFF\xFE.mp4");
  testing::write_file(odd, "movie");
  UploadResult r = upload_video_simple({server.url("/direct"), odd, "v-2"}, "video/quicktime");
  EXPECT_TRUE(r.success) << r.error.value_or("");
  EXPECT_EQ(part.filename, "video");
  EXPECT_EQ(part.content, "movie");
}

TEST_F(TransferSimpleVideoTest, FailuresAreResultsOrRejections) {
  testing::write_file(dir / "a.mp4", "movie");
  UploadResult refused = upload_video_simple({server.url("/full"), dir / "a.mp4", "v-2"}, "video/mp4");
  EXPECT_EQ(refused.error, "HTTP 413 Payload Too Large: too big");
  try {
    // A malformed content type is thrown as CommandError here, while upload_file reports one with
    // a line break as a failed result.
    upload_video_simple({server.url("/direct"), dir / "a.mp4", "v-2"}, "not a type");
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Invalid content type 'not a type': ")) << e.what();
  }
  const auto missing = dir / "missing.mp4";
  try {
    // The file is looked at before the content type.
    upload_video_simple({server.url("/direct"), missing, "v-2"}, "not a type");
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Failed to open file '" + missing.string() + "': No such file or directory");
  }
  testing::RawListener dropper(testing::RawListener::Mode::kDropAfter, 100);
  UploadResult dropped = upload_video_simple({dropper.url("/direct"), dir / "a.mp4", "v-2"}, "video/mp4");
  EXPECT_TRUE(dropped.error->starts_with("Request failed: ")) << *dropped.error;
  // Just /direct counts posts. Both calls aimed at it threw, so 0 shows that the file and the type
  // are checked before anything is sent.
  EXPECT_EQ(posts, 0);
}

TEST(TransferMediaType, ValidAndInvalidTable) {
  for (const char* ok : {"video/mp4", "video/quicktime", "application/octet-stream", "video/mp4; codecs=avc1",
                         "text/plain;charset=\"utf-8\"", "application/vnd.ms-asf"})
    EXPECT_EQ(media_type_error(ok), std::nullopt) << ok;
  // These cover a missing type or subtype, a missing slash, a semicolon with nothing after it, a
  // parameter without a value, an unclosed quote, a line break inside quotes and a non-ASCII
  // letter.
  for (const char* bad :
       {"", "video", "video/", "/mp4", "video mp4", "video/mp4;", "video/mp4; codecs",
        "video/mp4; a=\"unterminated", "video/mp4; a=\"x\r\nX-Evil: 1\"", "vid\xC3\xA9o/mp4"})
    EXPECT_NE(media_type_error(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace pelgo::transfer
