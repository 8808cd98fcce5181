// The transfer commands against the stand-in studio service: presigned storage, multipart
// uploads, the tus endpoint, simple video uploads, download jobs, and injected faults.
#include <gtest/gtest.h>

#include "core/args.hpp"
#include "base/testing/temp_dir.hpp"
#include "support/test_service.hpp"
#include "transfer/download_job.hpp"
#include "transfer/file_upload.hpp"
#include "transfer/loopback.hpp"
#include "transfer/video_upload.hpp"

namespace pelgo::transfer {
namespace {

namespace fs = std::filesystem;
using pelgo::testing::TempDir;
using service::testing::Json;
using service::testing::TestService;

// Takes the transfer functions through complete exchanges with a test service: a test obtains an
// address from the service, hands it to an upload or download function, and then asks the service
// or the disk what arrived. The functions are called directly, without the command registry.
// Failures are produced on demand, either by posting a fault rule or by moving the service's clock
// past an address's lifetime. They come back as fields of UploadResult or DownloadSummary, so the
// tests inspect results instead of catching exceptions.
class TransferServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { session = svc.account("Ada", "ada@example.test"); }
  // svc.presign yields a path, which svc.get and svc.request take as it is; the transfer functions
  // need a full address, so the base is put in front.
  std::string presign(const std::string& method, const std::string& key, std::int64_t ttl = 900) {
    return svc.url() + svc.presign(method, key, ttl);
  }
  Json post(const std::string& path, const Json& body) {
    auto reply = svc.json_request("POST", path, body, session.token);
    // Not fatal: after a bad status the test still goes on with whatever JSON the reply holds.
    EXPECT_LT(reply.status, 300) << path << ": " << reply.body;
    return reply.json();
  }
  void fault(const Json& rule) { EXPECT_EQ(svc.json_request("POST", "/__test/faults", rule).status, 204); }

  // The shared clients' settings with pools of this test's own: they close their connections
  // before the service stops, instead of leaving it waiting on idle keep-alive connections.
  static ClientSettings own_pool(ClientSettings settings) {
    // Changes only the by-value copy, so the settings returned by upload_client() and
    // download_client() keep their own pool.
    settings.pool = std::make_shared<ConnectionPool>();
    return settings;
  }

  // Members are destroyed in reverse order, so the service must stay declared before the two
  // client settings: their pools then go first.
  TestService svc;
  service::testing::Session session;
  TempDir dir;
  ClientSettings uploads = own_pool(upload_client());
  ClientSettings downloads = own_pool(download_client());
};

TEST_F(TransferServiceTest, MultipartPartsCompleteIntoOneObject) {
  const std::string bytes = pelgo::testing::pattern_bytes(2'500'000);
  pelgo::testing::write_file(dir / "big.jpg", bytes);
  const std::string id =
      post("/multipart/initiate", {{"key", "studios/a/big.jpg"}, {"contentType", "image/jpeg"}})["upload_id"];
  Json parts = Json::array();
  for (int n = 1; n <= 3; ++n) {
    std::string url = post("/multipart/" + id + "/part-url", {{"partNumber", n}})["url"];
    // 2,500,000 bytes make three parts at offsets 0, 1,000,000 and 2,000,000; the minimum below
    // cuts the last one to 500,000.
    std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * 1'000'000;
    UploadResult r = upload_file_part(uploads, {url, dir / "big.jpg", "f", "image/jpeg"}, offset,
                                      std::min<std::uint64_t>(1'000'000, bytes.size() - offset));
    ASSERT_TRUE(r.success) << r.error.value_or("");
    // Fatal, because the next line dereferences the tag, and completing the upload needs the tag
    // of every part.
    ASSERT_TRUE(r.etag);
    parts.push_back({{"partNumber", n}, {"etag", *r.etag}});
  }
  // A wrong entity tag is refused and leaves the session as it was.
  Json wrong = parts;
  // Index 1 is part number 2; the other two tags stay correct, so a single mismatch is enough for
  // the refusal.
  wrong[1]["etag"] = "0123456789abcdef0123456789abcdef";
  auto refused =
      svc.json_request("POST", "/multipart/" + id + "/complete", {{"parts", wrong}}, session.token);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.json()["code"], "InvalidPart");
  Json done = post("/multipart/" + id + "/complete", {{"parts", parts}});
  EXPECT_EQ(done["size"], bytes.size());
  // Reads the object back under the key from the reply. The pattern varies with position, so parts
  // joined in the wrong order would show.
  auto get = svc.get(svc.presign("GET", done["key"]));
  EXPECT_TRUE(get.body == bytes);
}

TEST_F(TransferServiceTest, ExpiredOrFaultyStorageAddressesBecomeResults) {
  pelgo::testing::write_file(dir / "a.jpg", pelgo::testing::pattern_bytes(300'000));
  std::string expired = presign("PUT", "studios/a/a.jpg", 60);
  // The address was signed with a lifetime of 60, which the jump of 120,000 ms exceeds without any
  // real waiting.
  svc.advance_clock_ms(120'000);
  UploadResult r = upload_file(uploads, {expired, dir / "a.jpg", "f", "image/jpeg"});
  EXPECT_FALSE(r.success);
  ASSERT_TRUE(r.error);
  // The error text joins the status line and the start of the response body, here the storage's
  // XML.
  EXPECT_TRUE(r.error->starts_with("HTTP 403 Forbidden: <?xml")) << *r.error;
  EXPECT_NE(r.error->find("Request has expired"), std::string::npos);

  fault({{"path", "/storage/"}, {"status", 500}});
  // Signed after the clock moved, so this address is still valid and the 500 can only come from
  // the fault rule.
  r = upload_file(uploads, {presign("PUT", "studios/a/a.jpg"), dir / "a.jpg", "f", "image/jpeg"});
  EXPECT_TRUE(r.error && r.error->starts_with("HTTP 500 Internal Server Error: ")) << r.error.value_or("");
}

TEST_F(TransferServiceTest, TusUploadResumesAtTheServersOffsetAndTheVideoBecomesReady) {
  const std::string bytes = pelgo::testing::pattern_bytes(3'000'000, 7);
  pelgo::testing::write_file(dir / "clip.mp4", bytes);
  Json created = post("/video/direct-upload", {{"size", bytes.size()}});
  const std::string tus_url = created["tus_url"];
  // svc.client() takes paths, so the base address is cut off the front.
  const std::string tus_path = tus_url.substr(svc.url().size());

  // The rule is used up by one request, as the PATCH calls further down succeed. A retry inside
  // upload_video_tus would therefore hide this failure.
  fault({{"method", "PATCH"}, {"path", "/video/tus/"}, {"status", 500}});
  UploadResult failed = upload_video_tus({tus_url, dir / "clip.mp4", "v"}, 1'000'000);
  ASSERT_TRUE(failed.error);
  EXPECT_TRUE(failed.error->starts_with("HTTP 500 Internal Server Error at offset 0: ")) << *failed.error;

  // Another client sent the first million bytes; a chunk at a stale offset is refused.
  auto c = svc.client();
  httplib::Headers tus{{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", "0"}};
  auto first = c.Patch(tus_path, tus, bytes.substr(0, 1'000'000), "application/offset+octet-stream");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 204);
  // Sends the same headers again, still claiming offset 0 although the service now holds 1,000,000
  // bytes, hence the 409.
  auto stale = c.Patch(tus_path, tus, bytes.substr(0, 10), "application/offset+octet-stream");
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 409);

  // Installed only now, so events from the failed attempt are not counted.
  pelgo::testing::EventScope events;
  UploadResult resumed = upload_video_tus({tus_url, dir / "clip.mp4", "v"}, 1'000'000);
  EXPECT_TRUE(resumed.success) << resumed.error.value_or("");
  auto recorded = events->events();
  ASSERT_EQ(recorded.size(), 3u);
  // The first event equals what the service already held, so progress starts from the resumed
  // position and not from 0; the last one is the full size.
  EXPECT_EQ(recorded.front().payload["bytes_sent"], 1'000'000);
  EXPECT_EQ(recorded.back().payload["bytes_sent"], 3'000'000);
  Json video = svc.get("/video/" + created["uid"].get<std::string>()).json();
  EXPECT_EQ(video["status"], "ready");
  auto mp4 = svc.get(video["mp4_url"].get<std::string>().substr(svc.url().size()));
  EXPECT_TRUE(mp4.body == bytes);
}

TEST_F(TransferServiceTest, SimpleVideoUploadMakesTheVideoReady) {
  pelgo::testing::write_file(dir / "short.mov", "tiny movie");
  // No size is given for a simple upload, and the reply's upload_url is used in place of tus_url.
  Json created = post("/video/direct-upload", Json::object());
  UploadResult r = upload_video_simple({created["upload_url"], dir / "short.mov", "v"}, "video/quicktime");
  EXPECT_TRUE(r.success) << r.error.value_or("");
  Json video = svc.get("/video/" + created["uid"].get<std::string>()).json();
  EXPECT_EQ(video["status"], "ready");
  // "tiny movie" is 10 bytes long.
  EXPECT_EQ(video["size"], 10);
  // A second upload to the same address is refused.
  UploadResult again =
      upload_video_simple({created["upload_url"], dir / "short.mov", "v"}, "video/quicktime");
  EXPECT_TRUE(again.error && again.error->starts_with("HTTP 409 Conflict: ")) << again.error.value_or("");
}

TEST_F(TransferServiceTest, DownloadJobFromPresignedAddressesWithFaults) {
  // The index is also the pattern's seed, so the comparison of p3.jpg at the end would notice
  // another file's content.
  for (int i = 0; i < 4; ++i)
    svc.request("PUT", svc.presign("PUT", "studios/a/p" + std::to_string(i) + ".jpg"),
                pelgo::testing::pattern_bytes(400'000, i), {}, "image/jpeg");
  // The response of one file is cut off after 1000 bytes; another address has expired.
  fault({{"method", "GET"}, {"path", "/storage/studios/a/p1.jpg"}, {"dropAfterBytes", 1000}});
  // Signed before the clock jump and therefore expired; the other three addresses are signed after
  // it, inside the call, and stay valid.
  std::string expired = presign("GET", "studios/a/p2.jpg", 60);
  svc.advance_clock_ms(120'000);
  DownloadSummary s = download_files(downloads, "svc-job", dir / "out",
                                     {{presign("GET", "studios/a/p0.jpg"), "p0.jpg"},
                                      {presign("GET", "studios/a/p1.jpg"), "p1.jpg"},
                                      {expired, "p2.jpg"},
                                      {presign("GET", "studios/a/p3.jpg"), "p3.jpg"}});
  EXPECT_EQ(s.saved, 2u);
  // The order of failures depends on which item ends first, so it is sorted before comparing.
  std::sort(s.failed.begin(), s.failed.end());
  EXPECT_EQ(s.failed, (std::vector<std::string>{"p1.jpg", "p2.jpg"}));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // p1.jpg had already received some bytes when its response was cut, yet neither it nor a part
  // file may remain.
  EXPECT_EQ(names, (std::vector<std::string>{"p0.jpg", "p3.jpg"}));
  EXPECT_TRUE(pelgo::testing::read_file(dir / "out" / "p3.jpg") == pelgo::testing::pattern_bytes(400'000, 3));
}

}  // namespace
}  // namespace pelgo::transfer
