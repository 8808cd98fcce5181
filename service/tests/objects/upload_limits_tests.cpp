// Ceilings on upload sizes, the free-disk check, and the removal of abandoned uploads.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Runs object, multipart and video uploads over HTTP against a test service and checks both the
// reply and what is left in storage. The options lambda shrinks the limits to a few hundred bytes
// or raises the demand for free disk space, so small bodies are enough to reach the refusals. The
// fixture holds the service and the session of the ceiling test, while the disk and stale-upload
// tests build their own service because they need other options or a moving clock. Uploads follow
// one order: an authorised request announces the upload and returns a URL, then the raw client
// sends bytes to it.
constexpr std::uint64_t kPartCeiling = 100, kObjectCeiling = 250;

class UploadCeilingsTest : public ::testing::Test {
 protected:
  void SetUp() override { session = svc.account("Ada", "ada@example.test"); }
  Reply post(const std::string& path, const Json& body) {
    return svc.json_request("POST", path, body, session.token);
  }
  // Replies carry absolute URLs, but the client is already bound to the host and takes a path. The
  // cut goes by length alone, so url must begin with svc.url().
  std::string path_of(const std::string& url) { return url.substr(svc.url().size()); }

  // With parts of at most 100 bytes and objects of at most 250, two full parts fit (200) and three
  // do not (300). The completion check below depends on that ratio.
  TestService svc{std::nullopt, false, [](Options& o) {
                    o.max_part_bytes = kPartCeiling;
                    o.max_object_bytes = kObjectCeiling;
                  }};
  Session session;
};

TEST_F(UploadCeilingsTest, BodiesOverTheCeilingsAreRefusedWith413) {
  auto c = svc.client();
  auto put = [&](const std::string& path, std::size_t n) {
    return c.Put(path, std::string(n, 'x'), "image/jpeg");
  };
  // The ceiling is inclusive: 250 bytes are stored and 251 are refused.
  EXPECT_EQ(put(svc.presign("PUT", "studios/a/ok.jpg"), kObjectCeiling)->status, 200);
  auto over = put(svc.presign("PUT", "studios/a/over.jpg"), kObjectCeiling + 1);
  EXPECT_EQ(over->status, 413);
  EXPECT_NE(over->body.find("<Code>EntityTooLarge</Code>"), std::string::npos) << over->body;

  // A body without a declared length is cut off once it passes the ceiling (the client may see
  // the 413 or only the closed connection), and nothing is kept.
  auto chunked = c.Put(
      svc.presign("PUT", "studios/a/chunked.jpg"),
      [](std::size_t offset, httplib::DataSink& sink) {
        // The offset counts the bytes already sent, so the body would end at 1000 bytes. Five
        // writes of 50 reach the ceiling of 250 exactly, and the sixth passes it.
        if (offset >= 4 * kObjectCeiling) {
          sink.done();
          return true;
        }
        // The temporary string lives until the write returns. Once the connection is closed the
        // write reports false, which ends the request and leaves chunked without a response.
        return sink.write(std::string(50, 'x').data(), 50);
      },
      "image/jpeg");
  if (chunked) {
    EXPECT_EQ(chunked->status, 413);
  }
  // Checked whichever way the request ended, since a cut-off body must not leave a partial object
  // under the key.
  EXPECT_EQ(svc.get(svc.presign("GET", "studios/a/chunked.jpg")).status, 404);

  // Parts: each within its ceiling, and the assembled object within the object ceiling.
  const std::string id = post("/multipart/initiate", {{"key", "big.jpg"}}).json()["upload_id"];
  Json parts = Json::array();
  // The oversized body goes first and the same URL is then used again, which shows that a refused
  // part does not use up its URL.
  for (int n = 1; n <= 3; ++n) {
    const std::string url = post("/multipart/" + id + "/part-url", {{"partNumber", n}}).json()["url"];
    EXPECT_EQ(put(path_of(url), kPartCeiling + 1)->status, 413);
    auto r = put(path_of(url), kPartCeiling);
    ASSERT_EQ(r->status, 200);
    // Completion names the parts by number and ETag, so the tag is taken from the reply to the
    // accepted PUT.
    parts.push_back({{"partNumber", n}, {"etag", r->get_header_value("ETag")}});
  }
  // No single part breaks a rule here. Only the sum does: 3 * 100 = 300 bytes against 250.
  auto complete = post("/multipart/" + id + "/complete", {{"parts", parts}});
  EXPECT_EQ(complete.status, 413);
  EXPECT_EQ(complete.json()["code"], "EntityTooLarge");

  // Videos: the tus Upload-Length, the announced size, and a form body without one.
  httplib::Headers tus{{"Authorization", "Bearer " + session.token},
                       {"Tus-Resumable", "1.0.0"},
                       {"Upload-Length", std::to_string(kObjectCeiling + 1)}};
  // The request body is empty, so the refusal rests on the declared length before any video bytes
  // are sent.
  EXPECT_EQ(c.Post("/video/tus", tus, "", "text/plain")->status, 413);
  EXPECT_EQ(c.Options("/video/tus")->get_header_value("Tus-Max-Size"), std::to_string(kObjectCeiling));
  EXPECT_EQ(post("/video/direct-upload", {{"size", kObjectCeiling + 1}}).status, 413);
  // With no size announced there is nothing to refuse yet, so the ceiling has to be applied when
  // the form body arrives.
  const Json video = post("/video/direct-upload", Json::object()).json();
  const httplib::MultipartFormDataItems form{
      {"file", std::string(kObjectCeiling + 1, 'v'), "a.mp4", "video/mp4"}};
  EXPECT_EQ(c.Post(path_of(video["upload_url"]), form)->status, 413);
  // The refused form leaves the video waiting for its bytes, not failed or ready.
  EXPECT_EQ(svc.get("/video/" + video["uid"].get<std::string>()).json()["status"], "pendingupload");
}

// Two services use one data directory in turn. The first has room and opens a tus upload; the
// second demands 2^62 free bytes, so it can test a chunk for an upload that it would itself have
// refused to create. The inner scope ends the first service before the second opens the directory.
TEST(UploadDiskSpaceTest, UploadsThatWouldFillTheDiskAnswer507) {
  TempDir dir;
  std::string tus;
  {
    TestService before(dir.path());
    Session ada = before.account("Ada", "ada@example.test");
    const std::string url =
        before.json_request("POST", "/video/direct-upload", {{"size", 10}}, ada.token).json()["tus_url"];
    // Only the path is kept, because the base URL belongs to the first service.
    tus = url.substr(before.url().size());
  }
  // No disk is this large, so every upload finds too little room.
  TestService svc(dir.path(), false, [](Options& o) { o.min_free_disk_bytes = std::uint64_t(1) << 62; });
  Session ada = svc.account("Ada", "ada@example.test");
  auto post = [&](const std::string& path, const Json& body) {
    return svc.json_request("POST", path, body, ada.token);
  };
  auto path_of = [&](const std::string& url) { return url.substr(svc.url().size()); };
  auto c = svc.client();

  // These three steps bring no file bytes and announce no size, so they succeed even without disk
  // room and supply the URLs for the cases below.
  const std::string id = post("/multipart/initiate", {{"key", "big.jpg"}}).json()["upload_id"];
  const std::string part = post("/multipart/" + id + "/part-url", {{"partNumber", 1}}).json()["url"];
  const std::string form = post("/video/direct-upload", Json::object()).json()["upload_url"];
  httplib::Headers create{
      {"Authorization", "Bearer " + ada.token}, {"Tus-Resumable", "1.0.0"}, {"Upload-Length", "10"}};
  const httplib::MultipartFormDataItems file{{"file", "0123456789", "a.mp4", "video/mp4"}};

  // The requests are sent while this array is being initialised; the loop afterwards just inspects
  // the results.
  struct Case {
    const char* what;
    httplib::Result result;
  } cases[] = {
      {"object", c.Put(svc.presign("PUT", "studios/a/x.jpg"), "0123456789", "image/jpeg")},
      {"part", c.Put(path_of(part), "0123456789", "image/jpeg")},
      {"tus creation", c.Post("/video/tus", create, "", "text/plain")},
      {"tus chunk", c.Patch(tus, {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", "0"}}, "0123456789",
                            "application/offset+octet-stream")},
      {"announced video", c.Post("/video/direct-upload", {{"Authorization", "Bearer " + ada.token}},
                                 Json{{"size", 10}}.dump(), "application/json")},
      {"form video", c.Post(path_of(form), file)},
  };
  // Taken by reference because httplib::Result cannot be copied.
  for (auto& k : cases) {
    ASSERT_TRUE(k.result) << k.what;
    EXPECT_EQ(k.result->status, 507) << k.what;
    EXPECT_NE(k.result->body.find("Not enough free disk space"), std::string::npos)
        << k.what << ": " << k.result->body;
  }
  EXPECT_EQ(svc.get(svc.presign("GET", "studios/a/x.jpg")).status, 404);
}

// Timeline: uploads begin at hour 0, busy gets more bytes at hour 20, and new uploads begin at
// hour 25. By then idle and the multipart upload have rested for 25 hours, busy for 5.
TEST(StaleUploadsTest, UploadsUntouchedForADayGoWhenTheNextOneBegins) {
  TestService svc;
  Session ada = svc.account("Ada", "ada@example.test");
  auto post = [&](const std::string& path, const Json& body) {
    return svc.json_request("POST", path, body, ada.token).json();
  };
  auto path_of = [&](const std::string& url) { return url.substr(svc.url().size()); };
  auto c = svc.client();
  // A tus chunk must start where the stored bytes end, so offset is the count sent so far: 0, 3
  // and then 6 for busy.
  auto patch = [&](const Json& video, int offset, const std::string& bytes) {
    return c
        .Patch(path_of(video["tus_url"]),
               {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", std::to_string(offset)}}, bytes,
               "application/offset+octet-stream")
        ->status;
  };
  constexpr std::int64_t hour = 3600 * 1000;

  const std::string id = post("/multipart/initiate", {{"key", "left.jpg"}})["upload_id"];
  const std::string part = post("/multipart/" + id + "/part-url", {{"partNumber", 1}})["url"];
  ASSERT_EQ(c.Put(path_of(part), "half", "image/jpeg")->status, 200);
  const Json idle = post("/video/direct-upload", {{"size", 10}});
  const Json busy = post("/video/direct-upload", {{"size", 10}});
  // The announced size is 3, so the single chunk "abc" below completes this video.
  const Json done = post("/video/direct-upload", {{"size", 3}});
  ASSERT_EQ(patch(idle, 0, "01234"), 204);
  ASSERT_EQ(patch(busy, 0, "012"), 204);
  ASSERT_EQ(patch(done, 0, "abc"), 204);
  svc.advance_clock_ms(20 * hour);
  ASSERT_EQ(patch(busy, 3, "345"), 204);  // touched again
  svc.advance_clock_ms(5 * hour);
  // The post lambda captures ada by reference, so assigning here gives later posts the new token.
  // The patch lambda sends no token and is unaffected.
  ada = svc.account("Ada", "ada@example.test");  // the earlier access token has expired
  // Age alone removes nothing: the directory is still there after 25 hours, until another upload
  // begins.
  EXPECT_TRUE(std::filesystem::exists(svc.data_dir() / "multipart" / id));

  // One upload of each kind is begun, so the checks below do not depend on which of them clears
  // what.
  post("/multipart/initiate", {{"key", "next.jpg"}});
  post("/video/direct-upload", {{"size", 1}});
  EXPECT_FALSE(std::filesystem::exists(svc.data_dir() / "multipart" / id));
  // Calls json_request directly because the post lambda returns the parsed body and drops the
  // status.
  EXPECT_EQ(svc.json_request("POST", "/multipart/" + id + "/part-url", {{"partNumber", 2}}, ada.token).status,
            404);
  auto uid = [](const Json& v) { return v["uid"].get<std::string>(); };
  EXPECT_EQ(svc.get("/video/" + uid(idle)).status, 404);
  EXPECT_FALSE(std::filesystem::exists(svc.data_dir() / "videos" / (uid(idle) + ".mp4")));
  EXPECT_EQ(svc.get("/video/" + uid(busy)).json()["status"], "pendingupload");
  // Acceptance at offset 6 shows that the earlier six bytes were kept; these four complete the
  // announced ten.
  EXPECT_EQ(patch(busy, 6, "6789"), 204);
  // This video has rested as long as idle, so being finished is what spares it.
  EXPECT_EQ(svc.get("/video/" + uid(done)).json()["status"], "ready");  // finished videos stay
}

}  // namespace
}  // namespace pelgo::service::testing
