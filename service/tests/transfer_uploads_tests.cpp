// Multipart uploads, the tus endpoint and simple video uploads: the refusals.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// gtest builds a new fixture for each test, so uploads, sessions and clock changes do not carry
// over. The service is already running when SetUp asks it for the account.
class TransferUploadEndpointsTest : public ::testing::Test {
 protected:
  void SetUp() override { session = svc.account("Ada", "ada@example.test"); }
  Reply post(const std::string& path, const Json& body) { return svc.json_request("POST", path, body, session.token); }
  // Drops the scheme, host and port from an address the service handed out, leaving a path for the
  // client. The address must start with svc.url().
  std::string path_of(const std::string& url) { return url.substr(svc.url().size()); }

  TestService svc;
  Session session;
};

TEST_F(TransferUploadEndpointsTest, MultipartSessionRefusals) {
  EXPECT_EQ(svc.json_request("POST", "/multipart/initiate", {{"key", "a.jpg"}}).status, 401);
  EXPECT_EQ(post("/multipart/initiate", {{"key", "../escape.jpg"}}).status, 400);
  EXPECT_EQ(post("/multipart/nope/part-url", {{"partNumber", 1}}).json()["code"], "NoSuchUpload");
  const std::string id = post("/multipart/initiate", {{"key", "studios/a/big.jpg"}}).json()["upload_id"];
  // These lie just outside the range 1 to 10000 of S3 part numbers.
  for (int bad : {0, 10001}) EXPECT_EQ(post("/multipart/" + id + "/part-url", {{"partNumber", bad}}).status, 400);

  auto c = svc.client();
  const std::string url1 = post("/multipart/" + id + "/part-url", {{"partNumber", 1}}).json()["url"];
  const std::string url2 = post("/multipart/" + id + "/part-url", {{"partNumber", 2}}).json()["url"];
  // The PUTs carry no bearer token; the address itself grants the access.
  auto p1 = c.Put(path_of(url1), "first part", "image/jpeg");
  auto p2 = c.Put(path_of(url2), "second", "image/jpeg");
  ASSERT_TRUE(p1 && p2);
  EXPECT_EQ(p1->status, 200);
  const std::string e1 = p1->get_header_value("ETag"), e2 = p2->get_header_value("ETag");

  // A part address only works for its own part, and not after it expires.
  std::string forged = path_of(url1);
  // Changes the part number in the path from 1 to 2 and leaves the query as it was, so the
  // signature no longer matches the address.
  forged.replace(forged.find("/1?"), 3, "/2?");
  EXPECT_EQ(c.Put(forged, "x", "image/jpeg")->status, 403);
  const std::string short_lived =
      post("/multipart/" + id + "/part-url", {{"partNumber", 3}, {"expiresIn", 60}}).json()["url"];
  // Two minutes pass for an address good for 60 seconds. The upload session must outlive the jump,
  // as it is completed below.
  svc.advance_clock_ms(120'000);
  auto expired = c.Put(path_of(short_lived), "x", "image/jpeg");
  EXPECT_EQ(expired->status, 403);
  EXPECT_NE(expired->body.find("Request has expired"), std::string::npos);

  const std::string complete = "/multipart/" + id + "/complete";
  EXPECT_EQ(post(complete, {{"parts", Json::array()}}).status, 400);
  // The next three refusals are a list out of order, part 1 with the ETag of part 2, and a part 4
  // that was never sent. They must leave the session intact, because the same id is completed
  // after them.
  EXPECT_EQ(post(complete, {{"parts", {{{"partNumber", 2}, {"etag", e2}}, {{"partNumber", 1}, {"etag", e1}}}}})
                .json()["code"],
            "InvalidPartOrder");
  EXPECT_EQ(post(complete, {{"parts", {{{"partNumber", 1}, {"etag", e2}}}}}).json()["code"], "InvalidPart");
  EXPECT_EQ(post(complete, {{"parts", {{{"partNumber", 1}, {"etag", e1}}, {{"partNumber", 4}, {"etag", e1}}}}})
                .json()["code"],
            "InvalidPart");
  auto done = post(complete, {{"parts", {{{"partNumber", 1}, {"etag", e1}}, {{"partNumber", 2}, {"etag", e2}}}}});
  EXPECT_EQ(done.status, 200) << done.body;
  // The parts are joined in number order, with nothing between them.
  EXPECT_EQ(svc.get(svc.presign("GET", "studios/a/big.jpg")).body, "first partsecond");
  // The session is gone once completed; abort of an unknown session is refused.
  EXPECT_EQ(post(complete, {{"parts", {{{"partNumber", 1}, {"etag", e1}}}}}).status, 404);
  EXPECT_EQ(post("/multipart/" + id + "/abort", Json::object()).status, 404);
}

TEST_F(TransferUploadEndpointsTest, AbortRemovesTheParts) {
  const std::string id = post("/multipart/initiate", {{"key", "studios/a/x.jpg"}}).json()["upload_id"];
  const std::string url = post("/multipart/" + id + "/part-url", {{"partNumber", 1}}).json()["url"];
  ASSERT_EQ(svc.client().Put(path_of(url), "bytes", "image/jpeg")->status, 200);
  EXPECT_EQ(post("/multipart/" + id + "/abort", Json::object()).status, 200);
  EXPECT_FALSE(std::filesystem::exists(svc.data_dir() / "multipart" / id));
  // The same address took the bytes before the abort, so the 404 comes from the session being
  // gone.
  EXPECT_EQ(svc.client().Put(path_of(url), "bytes", "image/jpeg")->status, 404);
}

TEST_F(TransferUploadEndpointsTest, TusProtocolRefusals) {
  auto c = svc.client();
  httplib::Headers auth{{"Authorization", "Bearer " + session.token}, {"Tus-Resumable", "1.0.0"}};
  EXPECT_EQ(c.Post("/video/tus", auth, "", "text/plain")->status, 400);  // no Upload-Length
  auth.emplace("Upload-Length", "10");
  auto created = c.Post("/video/tus", auth, "", "text/plain");
  ASSERT_EQ(created->status, 201);
  const std::string path = path_of(created->get_header_value("Location"));

  auto options = c.Options("/video/tus");
  EXPECT_EQ(options->get_header_value("Tus-Version"), "1.0.0");
  auto head = c.Head(path, {{"Tus-Resumable", "1.0.0"}});
  EXPECT_EQ(head->get_header_value("Upload-Offset"), "0");
  EXPECT_EQ(head->get_header_value("Upload-Length"), "10");
  // A HEAD without the Tus-Resumable header names no protocol version, hence 412.
  EXPECT_EQ(c.Head(path)->status, 412);
  EXPECT_EQ(c.Head("/video/tus/unknown", {{"Tus-Resumable", "1.0.0"}})->status, 404);

  const std::string type = "application/offset+octet-stream";
  // Sends one chunk and answers with the status alone. The refused calls must not move the offset,
  // as the first good chunk below still starts at 0.
  auto patch = [&](const std::string& offset, const std::string& body, const std::string& content_type) {
    return c.Patch(path, {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", offset}}, body, content_type)->status;
  };
  EXPECT_EQ(patch("0", "abc", "text/plain"), 415);
  EXPECT_EQ(patch("x", "abc", type), 400);
  // These 16 bytes do not fit the announced length of 10.
  EXPECT_EQ(patch("0", "this is too long", type), 413);
  EXPECT_EQ(patch("0", "01234", type), 204);
  // Five bytes are in, so 5 is now the right offset: repeating 0 and skipping ahead to 6 both give
  // 409.
  EXPECT_EQ(patch("0", "01234", type), 409);
  EXPECT_EQ(patch("6", "56789", type), 409);
  // The last segment of the tus path is also the video's id. With 5 of 10 bytes in, the video must
  // still be pending.
  EXPECT_EQ(svc.get("/video/" + path.substr(path.rfind('/') + 1)).json()["status"], "pendingupload");
  EXPECT_EQ(patch("5", "56789", type), 204);
  auto video = svc.get("/video/" + path.substr(path.rfind('/') + 1)).json();
  EXPECT_EQ(video["status"], "ready");
  EXPECT_EQ(svc.get(path_of(video["mp4_url"])).body, "0123456789");
}

TEST_F(TransferUploadEndpointsTest, SimpleUploadRefusals) {
  EXPECT_EQ(svc.json_request("POST", "/video/direct-upload", Json::object()).status, 401);
  const std::string url = post("/video/direct-upload", Json::object()).json()["upload_url"];
  auto c = svc.client();
  // Neither a body that is not multipart nor a form without a "file" field may use up the address,
  // since the right form goes to it below.
  EXPECT_EQ(c.Post(path_of(url), "raw body", "video/mp4")->status, 400);
  httplib::MultipartFormDataItems wrong{{"other", "data", "a.mp4", "video/mp4"}};
  EXPECT_EQ(c.Post(path_of(url), wrong)->status, 400);
  EXPECT_EQ(c.Post("/video/direct/unknown", wrong)->status, 404);
  EXPECT_EQ(svc.get("/video/unknown").status, 404);
  httplib::MultipartFormDataItems right{{"file", "movie", "a.mp4", "video/mp4"}};
  EXPECT_EQ(c.Post(path_of(url), right)->status, 200);
  // The address takes one file; a second one gets 409.
  EXPECT_EQ(c.Post(path_of(url), right)->status, 409);
}

}  // namespace
}  // namespace pelgo::service::testing
