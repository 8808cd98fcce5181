// Multipart uploads, the tus endpoint and simple video uploads: the refusals.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

class TransferUploadEndpointsTest : public ::testing::Test {
 protected:
  // Runs before each test, so Ada's session belongs to that test's own service.
  void SetUp() override { session = svc.account("Ada", "ada@example.test"); }
  Reply post(const std::string& path, const Json& body) {
    return svc.json_request("POST", path, body, session.token);
  }
  // The service answers with absolute addresses while the clients take paths. The address must
  // begin with the service's base address, because that many characters are cut off.
  std::string path_of(const std::string& url) { return url.substr(svc.url().size()); }

  TestService svc;
  Session session;
};

TEST_F(TransferUploadEndpointsTest, MultipartSessionRefusals) {
  EXPECT_EQ(svc.json_request("POST", "/multipart/initiate", {{"key", "a.jpg"}}).status, 401);
  EXPECT_EQ(post("/multipart/initiate", {{"key", "../escape.jpg"}}).status, 400);
  EXPECT_EQ(post("/multipart/nope/part-url", {{"partNumber", 1}}).json()["code"], "NoSuchUpload");
  const Json started = post("/multipart/initiate", {{"key", "galleries/g/big.jpg"}}).json();
  // The key in the answer is not the one sent: the service places it under the account's own
  // prefix. Later reads must use the returned key.
  const std::string id = started["upload_id"], key = started["key"];
  // Just outside both ends of the accepted range, 1 to 10000.
  for (int bad : {0, 10001})
    EXPECT_EQ(post("/multipart/" + id + "/part-url", {{"partNumber", bad}}).status, 400);

  auto c = svc.client();
  const std::string url1 = post("/multipart/" + id + "/part-url", {{"partNumber", 1}}).json()["url"];
  const std::string url2 = post("/multipart/" + id + "/part-url", {{"partNumber", 2}}).json()["url"];
  // The parts are sent without a session token; the signed address alone gives permission.
  auto p1 = c.Put(path_of(url1), "first part", "image/jpeg");
  auto p2 = c.Put(path_of(url2), "second", "image/jpeg");
  // A failed connection gives an empty result, so this must come before the results are used.
  ASSERT_TRUE(p1 && p2);
  EXPECT_EQ(p1->status, 200);
  // The ETags are kept because completion has to name each part together with its own.
  const std::string e1 = p1->get_header_value("ETag"), e2 = p2->get_header_value("ETag");

  // A part address only works for its own part, and not after it expires.
  std::string forged = path_of(url1);
  // Changes the part number from 1 to 2 and keeps the query, so a signature made for one part is
  // offered for another.
  forged.replace(forged.find("/1?"), 3, "/2?");
  EXPECT_EQ(c.Put(forged, "x", "image/jpeg")->status, 403);
  const std::string short_lived =
      post("/multipart/" + id + "/part-url", {{"partNumber", 3}, {"expiresIn", 60}}).json()["url"];
  // Two minutes pass while the address was good for 60 seconds. The upload session itself outlives
  // this, as the completion below succeeds.
  svc.advance_clock_ms(120'000);
  auto expired = c.Put(path_of(short_lived), "x", "image/jpeg");
  EXPECT_EQ(expired->status, 403);
  EXPECT_NE(expired->body.find("Request has expired"), std::string::npos);

  const std::string complete = "/multipart/" + id + "/complete";
  EXPECT_EQ(post(complete, {{"parts", Json::array()}}).status, 400);
  // Both tags are right here; the descending order alone is at fault. None of these refusals may
  // end the session, since the valid completion follows on the same one.
  EXPECT_EQ(
      post(complete, {{"parts", {{{"partNumber", 2}, {"etag", e2}}, {{"partNumber", 1}, {"etag", e1}}}}})
          .json()["code"],
      "InvalidPartOrder");
  // Part 1 exists, but it is named with the tag of part 2.
  EXPECT_EQ(post(complete, {{"parts", {{{"partNumber", 1}, {"etag", e2}}}}}).json()["code"], "InvalidPart");
  // Part 4 was not sent, so the correct tag of another part does not help it.
  EXPECT_EQ(
      post(complete, {{"parts", {{{"partNumber", 1}, {"etag", e1}}, {{"partNumber", 4}, {"etag", e1}}}}})
          .json()["code"],
      "InvalidPart");
  auto done =
      post(complete, {{"parts", {{{"partNumber", 1}, {"etag", e1}}, {{"partNumber", 2}, {"etag", e2}}}}});
  EXPECT_EQ(done.status, 200) << done.body;
  auto object = svc.get(svc.presign("GET", key));
  // The object is the parts joined in number order, with nothing between them.
  EXPECT_EQ(object.body, "first partsecond");
  EXPECT_EQ(object.header("Content-Type"), "image/jpeg");  // from the key, as none was declared
  // The session is gone once completed; abort of an unknown session is refused.
  EXPECT_EQ(post(complete, {{"parts", {{{"partNumber", 1}, {"etag", e1}}}}}).status, 404);
  EXPECT_EQ(post("/multipart/" + id + "/abort", Json::object()).status, 404);
}

TEST_F(TransferUploadEndpointsTest, AbortRemovesTheParts) {
  const std::string id = post("/multipart/initiate", {{"key", "studios/a/x.jpg"}}).json()["upload_id"];
  const std::string url = post("/multipart/" + id + "/part-url", {{"partNumber", 1}}).json()["url"];
  ASSERT_EQ(svc.client().Put(path_of(url), "bytes", "image/jpeg")->status, 200);
  EXPECT_EQ(post("/multipart/" + id + "/abort", Json::object()).status, 200);
  // Looks on disk, because an answer of 200 would not show that the part files are gone.
  EXPECT_FALSE(std::filesystem::exists(svc.data_dir() / "multipart" / id));
  // 404 and not 403: the address is still correctly signed, but its session no longer exists.
  EXPECT_EQ(svc.client().Put(path_of(url), "bytes", "image/jpeg")->status, 404);
}

TEST_F(TransferUploadEndpointsTest, TusProtocolRefusals) {
  auto c = svc.client();
  httplib::Headers auth{{"Authorization", "Bearer " + session.token}, {"Tus-Resumable", "1.0.0"}};
  // The version and session headers are already right, so the missing length is what is refused.
  // It is added to the same headers next.
  EXPECT_EQ(c.Post("/video/tus", auth, "", "text/plain")->status, 400);  // no Upload-Length
  auth.emplace("Upload-Length", "10");
  auto created = c.Post("/video/tus", auth, "", "text/plain");
  ASSERT_EQ(created->status, 201);
  // Keeps the query, which carries the signature. HEAD and PATCH on this path need no session
  // token.
  const std::string path = path_of(created->get_header_value("Location"));

  auto options = c.Options("/video/tus");
  EXPECT_EQ(options->get_header_value("Tus-Version"), "1.0.0");
  auto head = c.Head(path, {{"Tus-Resumable", "1.0.0"}});
  EXPECT_EQ(head->get_header_value("Upload-Offset"), "0");
  EXPECT_EQ(head->get_header_value("Upload-Length"), "10");
  // The same address without the protocol version header is refused with 412.
  EXPECT_EQ(c.Head(path)->status, 412);
  EXPECT_EQ(c.Head("/video/tus/unknown", {{"Tus-Resumable", "1.0.0"}})->status, 403);  // unsigned

  const std::string type = "application/offset+octet-stream";
  // The offset is passed as text so that something that is not a number can be sent too.
  auto patch = [&](const std::string& offset, const std::string& body, const std::string& content_type) {
    return c.Patch(path, {{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", offset}}, body, content_type)->status;
  };
  // The failing calls come first and must leave the offset at 0, or the first good piece below
  // would be refused.
  EXPECT_EQ(patch("0", "abc", "text/plain"), 415);
  EXPECT_EQ(patch("x", "abc", type), 400);
  // 16 bytes do not fit in the declared length of 10.
  EXPECT_EQ(patch("0", "this is too long", type), 413);
  EXPECT_EQ(patch("0", "01234", type), 204);
  // After five bytes the one accepted offset is 5. Sending 0 again would repeat data and 6 would
  // leave a gap, so both are conflicts.
  EXPECT_EQ(patch("0", "01234", type), 409);
  EXPECT_EQ(patch("6", "56789", type), 409);
  // Cuts at the last slash to get the upload's id, with the query still attached. Half the bytes
  // are in, so the video is still pending.
  EXPECT_EQ(svc.get("/video/" + path.substr(path.rfind('/') + 1)).json()["status"], "pendingupload");
  // 5 + 5 reaches the declared 10, and this last piece makes the video ready without a separate
  // finishing call.
  EXPECT_EQ(patch("5", "56789", type), 204);
  auto video = svc.get("/video/" + path.substr(path.rfind('/') + 1)).json();
  EXPECT_EQ(video["status"], "ready");
  EXPECT_EQ(svc.get(path_of(video["mp4_url"])).body, "0123456789");
}

TEST_F(TransferUploadEndpointsTest, SimpleUploadRefusals) {
  EXPECT_EQ(svc.json_request("POST", "/video/direct-upload", Json::object()).status, 401);
  const std::string url = post("/video/direct-upload", Json::object()).json()["upload_url"];
  auto c = svc.client();
  // A body that is not a form is refused even when its type is a video type.
  EXPECT_EQ(c.Post(path_of(url), "raw body", "video/mp4")->status, 400);
  // The file is sound but its field is called "other"; the endpoint looks for "file".
  httplib::MultipartFormDataItems wrong{{"other", "data", "a.mp4", "video/mp4"}};
  EXPECT_EQ(c.Post(path_of(url), wrong)->status, 400);
  // The missing signature is reported before the unknown id, so this is 403, whereas the status
  // request below gives 404.
  EXPECT_EQ(c.Post("/video/direct/unknown", wrong)->status, 403);  // unsigned
  EXPECT_EQ(svc.get("/video/unknown").status, 404);
  httplib::MultipartFormDataItems right{{"file", "movie", "a.mp4", "video/mp4"}};
  // The two failed attempts did not use up the address. A success does, so repeating it is a
  // conflict.
  EXPECT_EQ(c.Post(path_of(url), right)->status, 200);
  EXPECT_EQ(c.Post(path_of(url), right)->status, 409);
}

TEST_F(TransferUploadEndpointsTest, MultipartSessionsBelongToTheAccountThatBeganThem) {
  // A second account in the same service, whose token is valid but does not own Ada's session.
  const Session bola = svc.account("Bola", "bola@example.test");
  const Json started = post("/multipart/initiate", {{"key", "galleries/g/big.jpg"}}).json();
  const std::string id = started["upload_id"], key = started["key"];
  EXPECT_TRUE(key.starts_with("studios/") && key.ends_with("/galleries/g/big.jpg")) << key;
  const std::string url = post("/multipart/" + id + "/part-url", {{"partNumber", 1}}).json()["url"];
  auto part = svc.client().Put(path_of(url), "ada's bytes", "image/jpeg");
  ASSERT_EQ(part->status, 200);
  // An array holding one part, reused for Bola's refused completion and for Ada's own.
  const Json parts{{{"partNumber", 1}, {"etag", part->get_header_value("ETag")}}};

  // Naming Ada's key gives Bola a key under his own prefix, never hers.
  const std::string bolas_key =
      svc.json_request("POST", "/multipart/initiate", {{"key", key}}, bola.token).json()["key"];
  EXPECT_NE(bolas_key, key);
  // Takes the part of Ada's key before "/galleries/", such as "studios/u1" from
  // "studios/u1/galleries/g/big.jpg", and checks that Bola's key does not start with it.
  EXPECT_FALSE(bolas_key.starts_with(key.substr(0, key.find("/galleries/")))) << bolas_key;

  // Each request would be valid from Ada, so the account is the one thing wrong with it.
  struct Case {
    std::string path;
    Json body;
  } others[] = {
      {"/multipart/" + id + "/part-url", {{"partNumber", 2}}},
      {"/multipart/" + id + "/complete", {{"parts", parts}}},
      {"/multipart/" + id + "/abort", Json::object()},
  };
  for (const auto& c : others) {
    auto r = svc.json_request("POST", c.path, c.body, bola.token);
    // The answer is the same as for an id that does not exist, so it does not tell Bola that the
    // session is there.
    EXPECT_EQ(r.status, 404) << c.path;
    EXPECT_EQ(r.json()["code"], "NoSuchUpload") << c.path;
  }
  // Ada's session is untouched by the refusals.
  EXPECT_EQ(post("/multipart/" + id + "/complete", {{"parts", parts}}).status, 200);
  // The content also shows that Bola's attempts changed nothing in the stored part.
  EXPECT_EQ(svc.get(svc.presign("GET", key)).body, "ada's bytes");
}

TEST_F(TransferUploadEndpointsTest, VideoUploadAddressesAreSignedCapabilities) {
  // Two uploads of the same size supply queries that are genuine but belong to different
  // addresses.
  const Json video = post("/video/direct-upload", {{"size", 4}}).json();
  const Json other = post("/video/direct-upload", {{"size", 4}}).json();
  const std::string tus = path_of(video["tus_url"]), form = path_of(video["upload_url"]);
  // Splits an address at the question mark, "/p?q" into "/p" and "?q", so that paths and
  // signatures can be recombined.
  auto bare = [](const std::string& p) { return p.substr(0, p.find('?')); };
  auto query = [](const std::string& p) { return p.substr(p.find('?')); };
  std::string altered = tus;
  // Swaps the last character for one that is sure to differ: '0' becomes '1' and anything else
  // becomes '0'.
  altered.back() = altered.back() == '0' ? '1' : '0';

  auto c = svc.client();
  const httplib::Headers tus_headers{{"Tus-Resumable", "1.0.0"}, {"Upload-Offset", "0"}};
  // Sends a complete and otherwise valid piece, four bytes at offset 0, so a 403 can come only
  // from the address.
  auto tus_status = [&](const std::string& path) {
    return c.Patch(path, tus_headers, "abcd", "application/offset+octet-stream")->status;
  };
  const httplib::MultipartFormDataItems file{{"file", "abcd", "a.mp4", "video/mp4"}};
  // No query, the query of another upload, an altered one, and the form query of this same upload:
  // a signature is tied to both the upload and the kind of address.
  for (const std::string& path :
       {bare(tus), bare(tus) + query(path_of(other["tus_url"])), altered, bare(tus) + query(form)}) {
    EXPECT_EQ(tus_status(path), 403) << path;
    EXPECT_EQ(c.Head(path, tus_headers)->status, 403) << path;
  }
  for (const std::string& path :
       {bare(form), bare(form) + query(path_of(other["upload_url"])), bare(form) + query(tus)})
    EXPECT_EQ(c.Post(path, file)->status, 403) << path;
  // Still pending, so none of the refused requests stored its bytes.
  EXPECT_EQ(svc.get("/video/" + video["uid"].get<std::string>()).json()["status"], "pendingupload");

  // Both addresses expire; the tus address also names its own upload in Location.
  httplib::Headers create{
      {"Authorization", "Bearer " + session.token}, {"Tus-Resumable", "1.0.0"}, {"Upload-Length", "4"}};
  const std::string location =
      path_of(c.Post("/video/tus", create, "", "text/plain")->get_header_value("Location"));
  EXPECT_NE(location.find("X-Pelgo-Signature="), std::string::npos);
  // Eight days, or 691,200,000 ms, which is longer than these addresses live.
  svc.advance_clock_ms(8ll * 24 * 3600 * 1000);
  // Both addresses are unaltered, so the message must give expiry as the reason and not a bad
  // signature.
  for (const std::string& path : {tus, location}) {
    auto r = c.Patch(path, tus_headers, "abcd", "application/offset+octet-stream");
    EXPECT_EQ(r->status, 403) << path;
    EXPECT_NE(r->body.find("Request has expired"), std::string::npos) << r->body;
  }
  EXPECT_EQ(c.Post(form, file)->status, 403);
}

}  // namespace
}  // namespace pelgo::service::testing
