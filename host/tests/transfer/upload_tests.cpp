// Whole-file and ranged PUT uploads over loopback HTTP.
#include <gtest/gtest.h>

#include <fstream>

#include "core/args.hpp"
#include "base/testing/temp_dir.hpp"
#include "transfer/file_upload.hpp"
#include "transfer/http_status.hpp"
#include "transfer/loopback.hpp"

namespace pelgo::transfer {
namespace {

using testing::LoopbackServer;
using testing::RawListener;
using testing::TempDir;

// Filled by the /ok handler, which runs on a server thread while the test thread sits inside the
// upload call. The strings describe the latest request alone, while requests keeps counting, so a
// value of 0 proves that nothing reached that route.
struct Received {
  std::mutex mutex;
  int requests = 0;
  std::string content_length;
  std::string content_type;
  std::string body;
};

class TransferUploadTest : public ::testing::Test {
 protected:
  // Routes are registered before start(), so that no request can arrive while the table of
  // handlers is still changing. Each route stands for one kind of answer: accepted, accepted with
  // a chosen ETag, and two failures with a body.
  void SetUp() override {
    server.http().Put("/ok", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(received.mutex);
      ++received.requests;
      received.content_length = req.get_header_value("Content-Length");
      received.content_type = req.get_header_value("Content-Type");
      received.body = req.body;
      // The quotes are part of the header value. The part test expects the same tag without them,
      // which shows that the client strips them.
      res.set_header("ETag", "\"5d41402abc4b2a76b9719d911017c592\"");
      res.set_content("ignored", "text/plain");
    });
    server.http().Put(R"(/etag/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      static const char* tags[] = {"\"5d41402abc4b2a76b9719d911017c592\"", "W/\"abc\"", "\"caf\xC3\xA9\"",
                                   "plain", "\"\"\"x\"\""};
      int i = std::stoi(req.matches[1]);
      // Index 5 lies one past the table and sets no header at all, which gives EtagHeaderTable its
      // case of a missing ETag.
      if (i < 5) res.set_header("ETag", tags[i]);
      res.status = 200;
    });
    server.http().Put("/expired", [](const httplib::Request&, httplib::Response& res) {
      res.status = 403;
      res.set_content(kExpiredXml, "application/xml");
    });
    server.http().Put("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    });
    server.start();
  }

  // The fixed id and type are what the tests look for afterwards: the id comes back in the result,
  // and the type arrives as the Content-Type header.
  PutRequest request(const std::string& path, const std::filesystem::path& file) {
    return {server.url(path), file, "f-1", "image/jpeg"};
  }

  // The text holds a line break on purpose: the 403 test compares the whole error string, so the
  // body has to come through unaltered and not cut to its first line.
  static constexpr const char* kExpiredXml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code>"
      "<Message>Request has expired</Message></Error>";
  TempDir dir;
  LoopbackServer server;
  Received received;
};

TEST_F(TransferUploadTest, WholeFileArrivesWithItsLengthAndType) {
  const std::string bytes = testing::pattern_bytes(300'000);
  testing::write_file(dir / "a.jpg", bytes);
  UploadResult r = upload_file(upload_client(), request("/ok", dir / "a.jpg"));
  EXPECT_TRUE(r.success);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.file_id, "f-1");
  EXPECT_EQ(received.content_length, "300000");
  EXPECT_EQ(received.content_type, "image/jpeg");
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 300,000-byte strings when they
  // differ.
  EXPECT_TRUE(received.body == bytes);
  // With false as the second argument the JSON has just three keys and no etag, and a success
  // carries error as an explicit null.
  EXPECT_EQ(to_json(r, false), (Json{{"file_id", "f-1"}, {"success", true}, {"error", nullptr}}));
}

// An empty file is still worth a request: it has to arrive once, with a Content-Length of 0 stated
// and not left out.
TEST_F(TransferUploadTest, EmptyFileSendsContentLengthZero) {
  testing::write_file(dir / "empty.bin", "");
  UploadResult r = upload_file(upload_client(), request("/ok", dir / "empty.bin"));
  EXPECT_TRUE(r.success);
  EXPECT_EQ(received.requests, 1);
  EXPECT_EQ(received.content_length, "0");
  EXPECT_TRUE(received.body.empty());
}

// A file that can't be opened is thrown as CommandError, unlike HTTP and transport failures, which
// come back as an UploadResult. The file is opened before anything is sent, hence the request
// count of 0 at the end.
TEST_F(TransferUploadTest, LocalFileFailuresRejectTheCommand) {
  const auto missing = dir / "missing.jpg";
  try {
    upload_file(upload_client(), request("/ok", missing));
    FAIL() << "expected a rejection";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Failed to open file '" + missing.string() + "': No such file or directory");
  }
  // The part upload reports a missing file with the same text as the whole-file upload, not with
  // the "Failed to read part" wording it uses for a bad range.
  try {
    upload_file_part(upload_client(), request("/ok", missing), 0, 1);
    FAIL() << "expected a rejection";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Failed to open file '" + missing.string() + "': No such file or directory");
  }
  EXPECT_EQ(received.requests, 0);
}

// The range is given as offset and length, not as offset and end: 2,500 and 5,000 select bytes
// 2,500 to 7,499 of the 10,000.
TEST_F(TransferUploadTest, PartSendsExactlyItsRangeAndReportsTheEtag) {
  const std::string bytes = testing::pattern_bytes(10'000);
  testing::write_file(dir / "big.bin", bytes);
  UploadResult r = upload_file_part(upload_client(), request("/ok", dir / "big.bin"), 2'500, 5'000);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.etag, "5d41402abc4b2a76b9719d911017c592");
  EXPECT_EQ(received.content_length, "5000");
  EXPECT_TRUE(received.body == bytes.substr(2'500, 5'000));
  // The part result carries all four keys.
  EXPECT_EQ(to_json(r, true).size(), 4u);
}

TEST_F(TransferUploadTest, PartOfLengthZeroSendsAnEmptyBody) {
  testing::write_file(dir / "small.bin", "abc");
  // Offset 3 is exactly the end of the three-byte file. An empty range there is valid, whereas an
  // empty range past the end is refused, as the {200, 0} case of the next test shows.
  UploadResult r = upload_file_part(upload_client(), request("/ok", dir / "small.bin"), 3, 0);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(received.content_length, "0");
}

TEST_F(TransferUploadTest, PartBeyondTheEndIsRefusedBeforeSending) {
  testing::write_file(dir / "small.bin", std::string(100, 'x'));
  const std::string prefix = "Failed to read part from '" + (dir / "small.bin").string() + "': ";
  // The file has 100 bytes. 50 + 51 ends one byte too far, 100 + 1 starts at the end but wants a
  // byte, 200 + 0 is empty but starts past the end, and the last case asks for the largest length
  // a 64-bit number can hold.
  for (auto [offset, length] :
       {std::pair<std::uint64_t, std::uint64_t>{50, 51}, {100, 1}, {200, 0}, {0, UINT64_MAX}}) {
    try {
      upload_file_part(upload_client(), request("/ok", dir / "small.bin"), offset, length);
      // ADD_FAILURE lets the loop go on to the remaining ranges, where FAIL would leave the test
      // at the first one.
      ADD_FAILURE() << offset << "+" << length << " was accepted";
    } catch (const CommandError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(prefix)) << e.what();
    }
  }
  EXPECT_EQ(received.requests, 0);
}

TEST_F(TransferUploadTest, EtagHeaderTable) {
  testing::write_file(dir / "p.bin", "part");
  // Entry i is the result for /etag/i. Quotes are stripped from both ends however many there are,
  // so """x"" gives x. W/"abc" begins with a letter and loses just its closing quote. A tag with
  // non-ASCII bytes counts as absent, like a missing header, and the upload still succeeds.
  const std::optional<std::string> expected[] = {
      "5d41402abc4b2a76b9719d911017c592", "W/\"abc", std::nullopt, "plain", "x", std::nullopt};
  for (int i = 0; i < 6; ++i) {
    UploadResult r =
        upload_file_part(upload_client(), request("/etag/" + std::to_string(i), dir / "p.bin"), 0, 4);
    EXPECT_TRUE(r.success) << i;
    EXPECT_EQ(r.etag, expected[i]) << "case " << i;
  }
}

TEST_F(TransferUploadTest, StatusFailuresCarryStatusAndBody) {
  testing::write_file(dir / "a.jpg", "data");
  UploadResult whole = upload_file(upload_client(), request("/expired", dir / "a.jpg"));
  EXPECT_FALSE(whole.success);
  // The error is made of "HTTP ", the status text, a colon and the response body, so the server's
  // own explanation reaches the caller.
  EXPECT_EQ(whole.error, std::string("HTTP 403 Forbidden: ") + kExpiredXml);
  UploadResult part = upload_file_part(upload_client(), request("/broken", dir / "a.jpg"), 0, 4);
  EXPECT_FALSE(part.success);
  EXPECT_FALSE(part.etag);
  EXPECT_EQ(part.error, "HTTP 500 Internal Server Error: boom");
  EXPECT_EQ(to_json(part, true)["etag"], nullptr);
}

TEST_F(TransferUploadTest, TransportFailuresAreRequestFailedResults) {
  // Two million bytes, so that the listener that drops after 65,536 bytes breaks the connection
  // well inside the body.
  testing::write_file(dir / "a.jpg", testing::pattern_bytes(2'000'000));
  auto expect_request_failed = [](const UploadResult& r, const std::string& what) {
    EXPECT_FALSE(r.success) << what;
    // ASSERT_TRUE leaves only this lambda when it fails. That protects the dereference below, and
    // the later cases of the test still run.
    ASSERT_TRUE(r.error) << what;
    EXPECT_TRUE(r.error->starts_with("Request failed: ")) << what << ": " << *r.error;
  };
  // Nothing listens there any more.
  std::string closed_url;
  {
    // The listener goes away at the closing brace while its URL is kept, which leaves an address
    // that refuses connections.
    RawListener gone(RawListener::Mode::kSilent);
    closed_url = gone.url("/x");
  }
  expect_request_failed(upload_file(upload_client(), {closed_url, dir / "a.jpg", "f", "image/jpeg"}),
                        "refused");
  // A URL that can't be used is reported in the result like a refused connection. It is not thrown
  // as the local file errors are.
  expect_request_failed(upload_file(upload_client(), {"not a url", dir / "a.jpg", "f", "image/jpeg"}),
                        "bad url");
  expect_request_failed(
      upload_file(upload_client(), {"file:///etc/passwd", dir / "a.jpg", "f", "image/jpeg"}),
      "non-http scheme");
  // A Content-Type with a line break would forge request headers.
  expect_request_failed(
      upload_file(upload_client(), {server.url("/ok"), dir / "a.jpg", "f", "a/b\r\nX-Evil: 1"}),
      "header injection");
  expect_request_failed(
      upload_file_part(upload_client(), {server.url("/ok"), dir / "a.jpg", "f", "a/b\nX: 1"}, 0, 1),
      "part header injection");
  // The two header cases above were the ones aimed at /ok, so a count of 0 shows they were turned
  // down before a request was made.
  EXPECT_EQ(received.requests, 0);
  // The connection drops in the middle of the body.
  RawListener dropper(RawListener::Mode::kDropAfter, 64 * 1024);
  expect_request_failed(upload_file(upload_client(), {dropper.url("/x"), dir / "a.jpg", "f", "image/jpeg"}),
                        "dropped whole file");
  expect_request_failed(
      upload_file_part(upload_client(), {dropper.url("/x"), dir / "a.jpg", "f", "image/jpeg"}, 0, 1'000'000),
      "dropped part");
}

TEST_F(TransferUploadTest, FileThatChangesSizeWhileSentFails) {
  // Larger than loopback socket buffers, so most of the body is still unread when the server
  // changes the file after the request head.
  constexpr std::size_t kSize = 32u << 20;
  const auto file = dir / "changing.bin";
  // Each change runs inside the request handler, after the client has sent the head and so has
  // already declared the file's original length.
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"grows", [&] { std::ofstream(file, std::ios::binary | std::ios::app) << std::string(1000, 'g'); }},
      {"shrinks", [&] { std::filesystem::resize_file(file, kSize / 2); }},
  };
  // The handler holds this by reference, so the loop can swap the action between uploads without
  // registering the route again.
  std::function<void()> change;
  std::size_t body_bytes = 0;
  LoopbackServer changing;
  // The ContentReader form of a handler is called before the body is read. With the plain form
  // httplib would take in the whole body first, and the change would come too late to matter.
  changing.http().Put(
      "/changing", [&](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
        change();
        body_bytes = 0;
        // Returning true asks for more, so reading ends only when the body is complete or the
        // client breaks off. body_bytes then tells how much really arrived.
        read([&](const char*, std::size_t n) {
          body_bytes += n;
          return true;
        });
        res.status = 200;
      });
  changing.start();
  for (const auto& c : cases) {
    // Written afresh for each case, because the case before has left the file 1,000 bytes longer
    // or cut to half.
    testing::write_file(file, testing::pattern_bytes(kSize));
    change = c.change;
    UploadResult r = upload_file(upload_client(), {changing.url("/changing"), file, "f-1", "image/jpeg"});
    EXPECT_FALSE(r.success) << c.name;
    ASSERT_TRUE(r.error) << c.name;
    EXPECT_TRUE(r.error->starts_with("Request failed: ")) << c.name << ": " << *r.error;
    // A client that sent all 33,554,432 declared bytes would have delivered a body the server
    // takes for complete. Stopping short is what lets the server notice that the upload failed.
    EXPECT_LT(body_bytes, kSize) << c.name << ": the whole declared body was sent";
  }
}

TEST_F(TransferUploadTest, ServerThatNeverAnswersTimesOut) {
  // The same client settings as the shared upload client, with a read time-out short enough for a test.
  ClientSettings client = upload_client();
  client.read_timeout = std::chrono::milliseconds(300);
  testing::write_file(dir / "a.jpg", "data");
  RawListener silent(RawListener::Mode::kSilent);
  UploadResult whole = upload_file(client, {silent.url("/x"), dir / "a.jpg", "f", "image/jpeg"});
  EXPECT_FALSE(whole.success);
  // The 300 in the message comes from the setting above, so the two have to be changed together.
  EXPECT_EQ(whole.error, "Request failed: operation timed out: no response data for 300 ms");
  UploadResult part = upload_file_part(client, {silent.url("/x"), dir / "a.jpg", "f", "image/jpeg"}, 0, 4);
  EXPECT_EQ(part.error, "Request failed: operation timed out: no response data for 300 ms");
}

TEST(TransferStatusText, ReasonPhrases) {
  EXPECT_EQ(status_text(403), "403 Forbidden");
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(409), "409 Conflict");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  // A code without a known phrase keeps its number and gets a placeholder, so an error text built
  // from it still names the status.
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

}  // namespace
}  // namespace pelgo::transfer
