// The upload rows against a real service: presign runs, refresh, checks, multipart and
// video starts, renditions, completion into the gallery, restarts and injected faults.
#include <gtest/gtest.h>

#include <set>

#include "support/studio_records.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// What a client announces about a file before sending it. An empty mime type leaves the service
// only the name to go by, as with ok.dng below.
Json file_spec(const std::string& name, std::int64_t size, const std::string& mime = "image/jpeg") {
  return {{"name", name}, {"size", size}, {"mime_type", mime}};
}

// Gives each test a fresh service with one studio, one booking and one gallery. SetUp follows the
// dependencies: the booking needs Ada's token, and the gallery needs the booking.
class UploadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ada = svc.account("Ada", "ada@studio.test");
    booking = records.booking(ada.token, "Wedding");
    gallery = records.collection(ada.token, booking, "Ceremony");
  }

  Reply post(const std::string& path, const Json& body, const std::string& token) {
    return svc.json_request("POST", path, body, token);
  }
  Reply post(const std::string& path, const Json& body) { return post(path, body, ada.token); }
  // An empty upload_id starts a new session, and a given one continues that session. A status
  // other than 200 is reported as a failure, but the body is still returned, so only runs that
  // should be accepted go through here; refusals use post() directly.
  Json presign(const std::vector<Json>& files, const std::string& type = "selection",
               const std::string& upload_id = {}) {
    Json body = {
        {"event_id", gallery}, {"booking_id", booking}, {"upload_type", type}, {"files", Json(files)}};
    if (!upload_id.empty()) body["upload_id"] = upload_id;
    auto r = post("/uploads/presign", body);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json();
  }
  // PUT to an address the service handed out.
  Reply put(const std::string& url, const std::string& bytes, const std::string& type = "image/jpeg") {
    // Cuts off the scheme, host and port, and sends no bearer token: the signature in the address
    // is what lets the PUT through.
    return svc.request("PUT", url.substr(svc.url().size()), bytes, {}, type);
  }
  Json detail() { return svc.get("/selections/" + gallery, ada.token).json(); }
  Json settings(const Json& body) { return post("/__test/upload-settings", body).json(); }

  TestService svc;
  // Refers to svc, so it is declared after it: members are destroyed in reverse order, and this
  // one goes before the server stops.
  StudioRecords records{svc};
  Session ada;
  std::string booking, gallery;
};

TEST_F(UploadsTest, PresignRunsKeepOneSessionAndSayWhatIsRefused) {
  // Lowers the size at which a file has to go through multipart, so that huge.tif below can be
  // refused without announcing a really big file.
  settings({{"multipartThresholdBytes", 5000}});
  // Splits 120 files into runs of 50, 50 and 20. A run may not be larger, as a list of 51 is
  // refused in EveryRowRefusesWhatItMust.
  std::vector<std::vector<Json>> runs(3);
  for (int i = 0; i < 120; ++i)
    runs[i < 50 ? 0 : i < 100 ? 1 : 2].push_back(file_spec("p" + std::to_string(i) + ".jpg", 100));
  std::string upload_id;
  std::set<std::string> keys;
  for (const auto& run : runs) {
    Json a = presign(run, "selection", upload_id);
    // The first answer names the session; the later runs send that id back and must get the same
    // one.
    if (upload_id.empty()) upload_id = a["upload_id"];
    EXPECT_EQ(a["upload_id"], upload_id);
    EXPECT_EQ(a["event_id"], gallery);
    EXPECT_EQ(a["booking_id"], booking);
    EXPECT_NE(a["gallery_url"].get<std::string>().find("/b/" + a["booking_code"].get<std::string>() +
                                                       "/events/" + gallery),
              std::string::npos);
    ASSERT_EQ(a["files"].size(), run.size());
    for (const Json& f : a["files"]) {
      EXPECT_FALSE(f["presigned_url"].get<std::string>().empty());
      EXPECT_FALSE(f["expires_at"].get<std::string>().empty());
      keys.insert(f["storage_key"].get<std::string>());
    }
  }
  // A set drops duplicates, so 120 entries prove that no two files share a storage key, even
  // across runs.
  EXPECT_EQ(keys.size(), 120u);

  // What the service will not take, each with its reason; the rest of the run still goes.
  Json a = presign(
      {file_spec("clip.mov", 100, "video/quicktime"), file_spec("notes.txt", 10, "text/plain"),
       file_spec("empty.jpg", 0), file_spec("huge.tif", 5000, "image/tiff"), file_spec("ok.dng", 10, "")},
      "selection", upload_id);
  std::map<std::string, std::string> reasons;
  for (const Json& r : a["rejected_files"]) reasons[r["name"]] = r["error"];
  EXPECT_EQ(reasons["clip.mov"], "Review uploads take photos only");
  EXPECT_EQ(reasons["notes.txt"], "Unsupported file type");
  EXPECT_EQ(reasons["empty.jpg"], "The file is empty");
  // The announced 5000 bytes equal the threshold exactly, so the limit itself already belongs to
  // multipart.
  EXPECT_NE(reasons["huge.tif"].find("multipart"), std::string::npos);
  ASSERT_EQ(a["files"].size(), 1u);
  // The mime type was empty, so this file is accepted on its extension alone.
  EXPECT_EQ(a["files"][0]["name"], "ok.dng");
  // A run names its session's gallery or none; another gallery is refused.
  std::string other = records.collection(ada.token, booking, "Party");
  EXPECT_EQ(post("/uploads/presign",
                 {{"upload_id", upload_id}, {"event_id", other}, {"files", {file_spec("x.jpg", 1)}}})
                .status,
            400);
}

// Follows a delivery from the signed PUTs through completion into the gallery, then announces the
// same files again. Here raw.proof.jpg is not a picture of its own but the proof of raw.CR2, tied
// to it by proof_storage_key in the metadata.
TEST_F(UploadsTest, CompletedFilesJoinTheGalleryOnceWithTheirMetadata) {
  Json a = presign({file_spec("IMG_1.jpg", 5), file_spec("raw.CR2", 7, "image/x-canon-cr2"),
                    file_spec("raw.proof.jpg", 3)},
                   "edited");
  const std::string id = a["upload_id"];
  // Indexes the answer by file name, so the test does not depend on the order of the files.
  std::map<std::string, Json> by_name;
  for (const Json& f : a["files"]) by_name[f["name"]] = f;
  ASSERT_EQ(put(by_name["IMG_1.jpg"]["presigned_url"], "12345").status, 200);
  ASSERT_EQ(put(by_name["IMG_1.jpg"]["presigned_url"], "12345").status, 200);  // the same PUT twice
  ASSERT_EQ(put(by_name["raw.CR2"]["presigned_url"], "rawdata").status, 200);
  ASSERT_EQ(put(by_name["raw.proof.jpg"]["presigned_url"], "pre").status, 200);
  const std::string jpg = by_name["IMG_1.jpg"]["storage_key"], raw = by_name["raw.CR2"]["storage_key"],
                    proof = by_name["raw.proof.jpg"]["storage_key"];
  // Four keys are reported but only two files may be added: the proof belongs to the raw file, and
  // the last key was not handed out by this session. The metadata has entries for just the two
  // real files.
  Json complete = {{"upload_id", id},
                   {"event_id", gallery},
                   {"upload_type", "edited"},
                   {"file_count", 2},
                   {"completed_files", {jpg, raw, proof, "studios/elsewhere/x.jpg"}},
                   {"file_metadata",
                    {{{"storage_key", jpg},
                      {"file_name", "IMG_1.jpg"},
                      {"width", 1200},
                      {"height", 800},
                      {"captured_at", "2026-05-01T10:00:00Z"}},
                     {{"storage_key", raw}, {"file_name", "raw.CR2"}, {"proof_storage_key", proof}}}}};
  // Taken before the first completion, so that the difference afterwards counts only what the
  // completions raised.
  const std::int64_t unread_before = svc.get("/notifications/unread-count", ada.token).json()["count"];
  for (int round = 0; round < 2; ++round) {  // completing twice changes nothing
    auto r = post("/uploads/complete", complete);
    ASSERT_EQ(r.status, 200) << r.body;
    // The first round adds 2 files and the second 0, because both are in the gallery by then. The
    // foreign key is named in the answer both times and does not make the request fail.
    EXPECT_EQ(r.json()["added"], round == 0 ? 2 : 0);
    EXPECT_EQ(r.json()["unknown_files"], Json::array({"studios/elsewhere/x.jpg"}));
  }
  Json d = detail();
  ASSERT_EQ(d["edited_files"].size(), 2u);
  EXPECT_TRUE(d["files"].empty());
  EXPECT_EQ(d["selection_status"], "edited");
  EXPECT_EQ(d["total_files_delivered"], 2);
  // The order of the files is left open; each one is recognised by its name.
  for (const Json& f : d["edited_files"]) {
    if (f["file_name"] == "IMG_1.jpg") {
      EXPECT_EQ(f["width"], 1200);
      EXPECT_EQ(f["size"], 5);
      EXPECT_EQ(f["captured_at"], "2026-05-01T10:00:00Z");
    } else {
      EXPECT_EQ(f["proof_storage_key"], proof);
    }
  }
  // Two completions but one more notification: the repeat, which added nothing, must stay silent.
  EXPECT_EQ(svc.get("/notifications/unread-count", ada.token).json()["count"], unread_before + 1);

  // Held files come back as already uploaded, by name (any case) and size; a new size is a new file.
  Json again = presign({file_spec("img_1.JPG", 5), file_spec("raw.CR2", 8, "image/x-canon-cr2")}, "edited");
  // img_1.JPG with 5 bytes matches the held IMG_1.jpg, so it keeps the old key and gets no address
  // to send to. raw.CR2 is announced with 8 bytes where 7 are held, so it counts as new.
  EXPECT_EQ(again["files"][0]["already_uploaded"], true);
  EXPECT_EQ(again["files"][0]["storage_key"], jpg);
  EXPECT_FALSE(again["files"][0].contains("presigned_url"));
  EXPECT_EQ(again["files"][1]["already_uploaded"], false);
  // The same names as Review are other files.
  EXPECT_EQ(presign({file_spec("IMG_1.jpg", 5)}, "selection")["files"][0]["already_uploaded"], false);
}

TEST_F(UploadsTest, ExpiredAddressesAreRefreshedAndStoredObjectsChecked) {
  // Addresses now last 2 seconds, so the jump of 3 seconds below outdates those handed out before
  // it. The file b.jpg is sent before the jump and a.jpg after it.
  settings({{"addressSeconds", 2}});
  Json a = presign({file_spec("a.jpg", 3), file_spec("b.jpg", 3)});
  const std::string id = a["upload_id"], key_a = a["files"][0]["storage_key"],
                    key_b = a["files"][1]["storage_key"];
  ASSERT_EQ(put(a["files"][1]["presigned_url"], "bbb").status, 200);
  svc.advance_clock_ms(3000);
  auto expired = put(a["files"][0]["presigned_url"], "aaa");
  EXPECT_EQ(expired.status, 403);
  EXPECT_NE(expired.body.find("<Code>AccessDenied</Code>"), std::string::npos);
  EXPECT_NE(expired.body.find("Request has expired"), std::string::npos);

  // A refresh by storage key must return the same key with a new address, so the client can go on
  // with the file it has already announced. Nothing is stored under the key yet, hence
  // already_uploaded is false.
  auto fresh = post("/uploads/presign/refresh",
                    {{"upload_id", id}, {"storage_key", key_a}, {"size", 3}, {"mime_type", "image/jpeg"}});
  ASSERT_EQ(fresh.status, 200) << fresh.body;
  EXPECT_EQ(fresh.json()["storage_key"], key_a);
  EXPECT_EQ(fresh.json()["already_uploaded"], false);
  EXPECT_EQ(put(fresh.json()["presigned_url"], "aaa").status, 200);
  // By name when the file has no key yet.
  auto by_name = post("/uploads/presign/refresh",
                      {{"upload_id", id}, {"name", "c.jpg"}, {"size", 4}, {"mime_type", "image/jpeg"}});
  ASSERT_EQ(by_name.status, 200) << by_name.body;
  EXPECT_FALSE(by_name.json()["presigned_url"].get<std::string>().empty());

  // The refresh by name gave c.jpg a key, but its bytes are never sent.
  const std::string key_c = by_name.json()["storage_key"];
  // Of four files asked about, one may be confirmed. key_a holds the 3 bytes claimed; key_b is
  // stored with 3 bytes but claimed with 99; key_c was never sent; the last key does not belong to
  // this session. The mismatches are left out of the list and do not fail the request.
  auto check = post("/uploads/files/check", {{"upload_id", id},
                                             {"files",
                                              {{{"storage_key", key_a}, {"size", 3}},
                                               {{"storage_key", key_b}, {"size", 99}},
                                               {{"storage_key", key_c}, {"size", 4}},
                                               {{"storage_key", "studios/x/y.jpg"}, {"size", 3}}}}});
  ASSERT_EQ(check.status, 200) << check.body;
  EXPECT_EQ(check.json()["uploaded"], Json::array({key_a}));
}

// Runs a table of requests that must be refused, all against one service, so a refused row must
// not disturb the session that the later rows name.
TEST_F(UploadsTest, EveryRowRefusesWhatItMust) {
  Json a = presign({file_spec("a.jpg", 3)});
  const std::string id = a["upload_id"], key = a["files"][0]["storage_key"];
  // Has the form of a real id, 24 hex digits, so the rows that use it test a lookup that finds
  // nothing and not a malformed id.
  const std::string unknown = "0123456789abcdef01234567";
  Session bob = svc.account("Bob", "bob@other.test");
  // The inner call makes Bob's booking first, since a collection can only be created inside a
  // booking.
  std::string bobs_gallery =
      records.collection(bob.token, records.booking(bob.token, "Bob's"), "Bob's gallery");
  Json ctx_other = {{"event_id", bobs_gallery}, {"upload_type", "edited"}};
  // A well-formed video request, used in the rows without a token, so that the missing token is
  // the reason for the refusal.
  Json video = {
      {"event_id", gallery}, {"upload_type", "edited"}, {"file", file_spec("v.mp4", 10, "video/mp4")}};

  // token_of picks the sender. It comes last and defaults to Ada, so a row names it only when the
  // request goes out without a token or from Bob.
  struct Case {
    std::string path;
    Json body;
    int status;
    std::string token_of = "ada";  // "none": no token
  };
  // Goes from missing tokens (401) through bad bodies (400) to things that cannot be found (404).
  // Another studio's gallery and another user's session belong to the last group: they must look
  // the same as an id that does not exist, which a 403 would not.
  const std::vector<Case> cases = {
      {"/uploads/presign", {{"event_id", gallery}, {"files", {file_spec("a.jpg", 1)}}}, 401, "none"},
      {"/uploads/presign/refresh", {{"upload_id", id}, {"storage_key", key}}, 401, "none"},
      {"/uploads/files/check", {{"upload_id", id}, {"files", Json::array()}}, 401, "none"},
      {"/uploads/multipart/initiate", video, 401, "none"},
      {"/uploads/multipart/part-url", {{"upload_id", id}, {"part_number", 1}}, 401, "none"},
      {"/uploads/multipart/complete", {{"upload_id", id}}, 401, "none"},
      {"/uploads/multipart/abort", {{"upload_id", id}}, 401, "none"},
      {"/uploads/video/direct-upload", video, 401, "none"},
      {"/uploads/renditions/presign", {{"storage_keys", {key}}}, 401, "none"},
      {"/uploads/renditions/complete", {{"storage_keys", {key}}}, 401, "none"},
      {"/uploads/complete", {{"upload_id", id}, {"completed_files", Json::array()}}, 401, "none"},
      // Bad bodies.
      {"/uploads/presign", {{"event_id", gallery}}, 400},
      {"/uploads/presign", {{"event_id", gallery}, {"files", Json::array()}}, 400},
      {"/uploads/presign",
       {{"event_id", gallery}, {"files", Json(std::vector<Json>(51, file_spec("a.jpg", 1)))}},
       400},
      {"/uploads/presign", {{"event_id", gallery}, {"files", {{{"name", "a.jpg"}, {"size", -1}}}}}, 400},
      {"/uploads/presign",
       {{"event_id", gallery}, {"upload_type", "raw"}, {"files", {file_spec("a.jpg", 1)}}},
       400},
      {"/uploads/presign", {{"files", {file_spec("a.jpg", 1)}}}, 400},
      {"/uploads/presign/refresh", {{"upload_id", id}}, 400},
      {"/uploads/files/check", {{"upload_id", id}, {"files", {{{"size", 1}}}}}, 400},
      {"/uploads/multipart/initiate", {{"event_id", gallery}}, 400},
      {"/uploads/multipart/initiate",
       {{"event_id", gallery}, {"file", file_spec("v.mp4", 10, "video/mp4")}},
       400},
      {"/uploads/multipart/part-url", {{"upload_id", id}, {"part_number", 0}}, 400},
      {"/uploads/video/direct-upload",
       {{"event_id", gallery}, {"upload_type", "edited"}, {"file", file_spec("a.jpg", 10)}},
       400},
      {"/uploads/video/direct-upload",
       {{"event_id", gallery}, {"upload_type", "selection"}, {"file", file_spec("v.mp4", 10, "video/mp4")}},
       400},
      {"/uploads/renditions/presign", {{"storage_keys", Json::array()}}, 400},
      {"/uploads/renditions/complete", {{"storage_keys", {1}}}, 400},
      {"/uploads/complete", {{"upload_id", id}}, 400},
      {"/uploads/complete", {{"upload_id", id}, {"completed_files", {key}}, {"file_metadata", "x"}}, 400},
      // Unknown sessions, keys and galleries; another studio's gallery.
      {"/uploads/presign", {{"upload_id", unknown}, {"files", {file_spec("a.jpg", 1)}}}, 404},
      {"/uploads/presign", {{"event_id", unknown}, {"files", {file_spec("a.jpg", 1)}}}, 404},
      {"/uploads/presign/refresh", {{"upload_id", unknown}, {"name", "a.jpg"}, {"size", 1}}, 404},
      {"/uploads/presign/refresh", {{"upload_id", id}, {"storage_key", "studios/x/a.jpg"}}, 404},
      {"/uploads/files/check",
       {{"upload_id", unknown}, {"files", {{{"storage_key", key}, {"size", 3}}}}},
       404},
      {"/uploads/multipart/part-url", {{"upload_id", unknown}, {"part_number", 1}}, 404},
      {"/uploads/multipart/complete", {{"upload_id", unknown}, {"parts", Json::array()}}, 404},
      {"/uploads/multipart/abort", {{"upload_id", unknown}}, 404},
      {"/uploads/renditions/presign", {{"storage_keys", {"studios/x/a.jpg"}}}, 404},
      {"/uploads/complete", {{"upload_id", unknown}, {"completed_files", Json::array()}}, 404},
      {"/uploads/presign", {{"event_id", bobs_gallery}, {"files", {file_spec("a.jpg", 1)}}}, 404},
      // Named with one of Ada's bookings, Bob's gallery is still not found: no hint that it exists.
      {"/uploads/presign",
       {{"event_id", bobs_gallery}, {"booking_id", booking}, {"files", {file_spec("a.jpg", 1)}}},
       404},
      {"/uploads/multipart/initiate", {{"event_id", bobs_gallery}, {"file", file_spec("big.jpg", 10)}}, 404},
      {"/uploads/video/direct-upload",
       {{"event_id", bobs_gallery}, {"upload_type", "edited"}, {"file", file_spec("v.mp4", 10, "video/mp4")}},
       404},
      {"/uploads/complete", {{"upload_id", id}, {"completed_files", Json::array()}}, 404, "bob"},
  };
  for (const Case& c : cases) {
    // An empty token makes TestService::request leave out the Authorization header.
    const std::string token = c.token_of == "none" ? "" : c.token_of == "bob" ? bob.token : ada.token;
    // The path and body are printed on failure because the loop gives the same source line for
    // every row.
    EXPECT_EQ(post(c.path, c.body, token).status, c.status) << c.path << " " << c.body.dump();
  }
}

// Tobi joins Ada's team and is then added to the booking with leave to view the gallery and upload
// selections, nothing more. The two steps are separate: accepting the invitation makes him a
// member, and the booking entry carries the permissions.
TEST_F(UploadsTest, TeamMembersUploadOnlyWhatTheirPermissionsAllow) {
  Session tobi = svc.account("Tobi", "tobi@example.com");
  auto invited = svc.json_request("POST", "/__test/invites",
                                  {{"ownerEmail", "ada@studio.test"}, {"email", "tobi@example.com"}});
  const std::string member = invited.json()["id"];
  // This accept names the invitation by its id in the path, so the body stays empty.
  ASSERT_EQ(svc.request("POST", "/team-members/invites/" + member + "/accept", {}, tobi.token).status, 200);
  ASSERT_EQ(post("/bookings/" + booking + "/members",
                 {{"team_member_id", member},
                  {"permissions", {{"canViewGallery", true}, {"canUploadSelection", true}}}})
                .status,
            201);
  // Sends the same small file under different upload types, so the type alone decides between 200
  // and 403.
  auto run = [&](const std::string& type) {
    return post("/uploads/presign",
                {{"event_id", gallery}, {"upload_type", type}, {"files", {file_spec("t.jpg", 2)}}},
                tobi.token);
  };
  auto review = run("selection");
  ASSERT_EQ(review.status, 200) << review.body;
  // Objects land under the studio's prefix, whoever sends them.
  EXPECT_EQ(review.json()["files"][0]["storage_key"].get<std::string>().rfind(
                "studios/" + ada.user["_id"].get<std::string>(), 0),
            0u)
      << review.body;
  // canUploadSelection covers neither of the other two types. The answer is 403 and not 404, as
  // Tobi may see this gallery.
  EXPECT_EQ(run("edited").status, 403);
  EXPECT_EQ(run("extra").status, 403);
  // A session is its starter's own.
  EXPECT_EQ(post("/uploads/complete",
                 {{"upload_id", review.json()["upload_id"]}, {"completed_files", Json::array()}})
                .status,
            404);
}

TEST_F(UploadsTest, MultipartUploadsCheckTheirPartsAndCompleteOnce) {
  // With parts of 4 bytes, the 10 bytes of big.tif make three parts: 4, 4 and 2.
  settings({{"partSizeBytes", 4}});
  Json ctx = {
      {"event_id", gallery}, {"upload_type", "edited"}, {"file", file_spec("big.tif", 10, "image/tiff")}};
  auto started = post("/uploads/multipart/initiate", ctx);
  ASSERT_EQ(started.status, 200) << started.body;
  const std::string id = started.json()["upload_id"], key = started.json()["storage_key"];
  EXPECT_EQ(started.json()["part_size"], 4);
  EXPECT_EQ(started.json()["event_id"], gallery);
  Json parts = Json::array();
  const std::vector<std::string> chunks = {"0123", "4567", "89"};
  // Part numbers start at 1 and the chunks at index 0, hence n - 1. Each part gets its own
  // address, and the ETag of its PUT is kept for the completion.
  for (int n = 1; n <= 3; ++n) {
    auto url =
        post("/uploads/multipart/part-url", {{"upload_id", id}, {"part_number", n}, {"storage_key", key}});
    ASSERT_EQ(url.status, 200) << url.body;
    auto sent = put(url.json()["presigned_url"], chunks[n - 1]);
    ASSERT_EQ(sent.status, 200);
    std::string etag = sent.header("ETag");
    // The header value comes in double quotes, and this cuts off the first and last character: a
    // value of 34 characters leaves 32.
    parts.push_back({{"part_number", n}, {"etag", etag.substr(1, etag.size() - 2)}});
  }
  EXPECT_EQ(post("/uploads/multipart/part-url",
                 {{"upload_id", id}, {"part_number", 1}, {"storage_key", "studios/x/y"}})
                .status,
            400);
  // Spoils only the ETag of part 2, at index 1. The refusal must leave the upload open, since the
  // correct list is sent for the same id right after.
  Json wrong = parts;
  wrong[1]["etag"] = "00000000000000000000000000000000";
  auto mismatch =
      post("/uploads/multipart/complete", {{"upload_id", id}, {"storage_key", key}, {"parts", wrong}});
  EXPECT_EQ(mismatch.status, 400);
  EXPECT_EQ(mismatch.json()["code"], "InvalidPart");
  Json complete = {
      {"upload_id", id},
      {"storage_key", key},
      {"parts", parts},
      {"file_metadata", {{"storage_key", key}, {"file_name", "big.tif"}, {"width", 6000}, {"height", 4000}}}};
  // The second round stands for a client that missed the first answer: it must get the same 200
  // and size. The gallery is checked below for a single file.
  for (int round = 0; round < 2; ++round) {
    auto done = post("/uploads/multipart/complete", complete);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.json()["size"], 10);
  }
  EXPECT_EQ(svc.get(svc.presign("GET", key)).body, "0123456789");
  Json d = detail();
  ASSERT_EQ(d["edited_files"].size(), 1u);
  EXPECT_EQ(d["edited_files"][0]["width"], 6000);
  // The upload is finished and its file is in the gallery, so there is nothing left to abort: 409,
  // where an unknown id gives 404.
  EXPECT_EQ(post("/uploads/multipart/abort", {{"upload_id", id}}).status, 409);

  // Aborted: its parts are gone and it cannot be completed.
  ctx["file"] = file_spec("other.tif", 10, "image/tiff");
  const std::string aborted = post("/uploads/multipart/initiate", ctx).json()["upload_id"];
  auto url = post("/uploads/multipart/part-url", {{"upload_id", aborted}, {"part_number", 1}})
                 .json()["presigned_url"];
  auto sent = put(url, "0123");
  ASSERT_EQ(post("/uploads/multipart/abort", {{"upload_id", aborted}}).status, 200);
  // The part was stored and its own ETag is sent, so the abort is what makes this completion fail.
  auto late =
      post("/uploads/multipart/complete",
           {{"upload_id", aborted}, {"parts", {{{"part_number", 1}, {"etag", sent.header("ETag")}}}}});
  EXPECT_EQ(late.status, 404);
  EXPECT_EQ(late.json()["code"], "NoSuchUpload");
  // Still the one file from the first upload.
  EXPECT_EQ(detail()["edited_files"].size(), 1u);
}

TEST_F(UploadsTest, VideosAtTheThresholdGoThroughTus) {
  settings({{"tusThresholdBytes", 1000}});
  // Starts a video upload of the given announced size; no bytes are sent yet, so the size alone
  // decides which kind of address comes back.
  auto start = [&](const std::string& name, std::int64_t size) {
    auto r = post(
        "/uploads/video/direct-upload",
        {{"event_id", gallery}, {"upload_type", "edited"}, {"file", file_spec(name, size, "video/mp4")}});
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json();
  };
  // With the threshold at 1000 bytes, 1500 goes to the tus endpoint and 200 to the simple upload.
  Json big = start("big.mp4", 1500), small = start("small.mp4", 200);
  EXPECT_EQ(big["tus_threshold_bytes"], 1000);
  EXPECT_NE(big["upload_url"].get<std::string>().find("/video/tus/" + big["stream_uid"].get<std::string>()),
            std::string::npos);
  EXPECT_NE(small["upload_url"].get<std::string>().find("/video/direct/"), std::string::npos);

  // The tus address names an upload of the announced length: HEAD, then PATCH what remains.
  const std::string path = big["upload_url"].get<std::string>().substr(svc.url().size());
  httplib::Headers tus{{"Tus-Resumable", "1.0.0"}};
  auto head = svc.client().Head(path, tus);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->get_header_value("Upload-Offset"), "0");
  EXPECT_EQ(head->get_header_value("Upload-Length"), "1500");
  // Added after the HEAD, which does not need it; the PATCH must name the offset it continues
  // from.
  tus.emplace("Upload-Offset", "0");
  // All 1500 announced bytes go in one PATCH from offset 0, which finishes the upload.
  auto patched = svc.client().Patch(path, tus, std::string(1500, 'v'), "application/offset+octet-stream");
  ASSERT_TRUE(patched);
  EXPECT_EQ(patched->status, 204);

  // A video is reported by its stream_uid, where a photo is reported by its storage key.
  auto done =
      post("/uploads/complete", {{"upload_id", big["upload_id"]}, {"completed_files", {big["stream_uid"]}}});
  ASSERT_EQ(done.status, 200) << done.body;
  Json d = detail();
  ASSERT_EQ(d["edited_files"].size(), 1u);
  EXPECT_EQ(d["edited_files"][0]["media_type"], "video");
  EXPECT_EQ(d["edited_files"][0]["stream_uid"], big["stream_uid"]);
  EXPECT_EQ(d["edited_files"][0]["stream_mp4_ready"], true);
}

TEST_F(UploadsTest, RenditionsCompleteMarksTheFile) {
  Json a = presign({file_spec("r.jpg", 4)});
  const std::string key = a["files"][0]["storage_key"];
  ASSERT_EQ(put(a["files"][0]["presigned_url"], "jpeg").status, 200);
  // Only files in a gallery have renditions.
  EXPECT_EQ(post("/uploads/renditions/presign", {{"storage_keys", {key}}}).status, 404);
  // Renditions hang on a file in the gallery, so the upload must be completed first. Before this
  // step the same presign request gives 404.
  ASSERT_EQ(post("/uploads/complete", {{"upload_id", a["upload_id"]}, {"completed_files", {key}}}).status,
            200);
  auto slots = post("/uploads/renditions/presign", {{"storage_keys", {key}}});
  ASSERT_EQ(slots.status, 200) << slots.body;
  std::set<std::string> names;
  // The answer is kept in a named variable because the loop runs over a reference into it. Over
  // slots.json() directly, the temporary could be gone before the first pass.
  const Json answer = slots.json();
  for (const Json& r : answer["files"][0]["renditions"]) {
    names.insert(r["name"].get<std::string>());
    EXPECT_EQ(put(r["presigned_url"], "small").status, 200);
  }
  EXPECT_EQ(names, (std::set<std::string>{"display", "locked_display", "thumb", "locked_thumb"}));
  // Renditions are stored beside the original, under its key with a suffix.
  EXPECT_EQ(svc.get(svc.presign("GET", key + ".r-thumb.jpg")).body, "small");
  // The bytes of the renditions are in place, but the version stays 0 until the client reports
  // them complete; only then does it become 1.
  EXPECT_EQ(detail()["files"][0]["renditions_version"], 0);
  ASSERT_EQ(post("/uploads/renditions/complete", {{"storage_keys", {key}}}).status, 200);
  EXPECT_EQ(detail()["files"][0]["renditions_version"], 1);
  // A later completion of the same bytes keeps them.
  ASSERT_EQ(post("/uploads/complete", {{"upload_id", a["upload_id"]}, {"completed_files", {key}}}).status,
            200);
  EXPECT_EQ(detail()["files"][0]["renditions_version"], 1);
}

TEST(UploadsRestartTest, SessionsAndAddressesSurviveARestart) {
  // Declared outside the inner block, so the directory outlives the first service and the second
  // one starts on the same data.
  TempDir dir;
  std::string upload_id, key, url, gallery;
  {
    TestService svc(dir.path());
    Session ada = svc.account("Ada", "ada@studio.test");
    StudioRecords records(svc);
    gallery = records.collection(ada.token, records.booking(ada.token, "Wedding"), "Ceremony");
    // The session is started here, but nothing is uploaded before the restart, so both the signed
    // address and the session have to work from what is on disk.
    Json a = svc.json_request("POST", "/uploads/presign",
                              {{"event_id", gallery}, {"files", {file_spec("kept.jpg", 4)}}}, ada.token)
                 .json();
    upload_id = a["upload_id"];
    key = a["files"][0]["storage_key"];
    url = a["files"][0]["presigned_url"];
  }
  TestService svc(dir.path());
  // Signs in under the same email. The session is its starter's own, so the requests below work
  // only if this is still the same account.
  Session ada = svc.account("Ada", "ada@studio.test");
  // The port changed; the signed path and query still hold.
  const std::string path = url.substr(url.find("/storage/"));
  ASSERT_EQ(svc.request("PUT", path, "kept", {}, "image/jpeg").status, 200);
  // Names the session but no gallery; the event_id in the answer must come from the stored
  // session.
  auto next =
      svc.json_request("POST", "/uploads/presign",
                       {{"upload_id", upload_id}, {"files", {file_spec("second.jpg", 2)}}}, ada.token);
  ASSERT_EQ(next.status, 200) << next.body;
  EXPECT_EQ(next.json()["event_id"], gallery);
  auto done = svc.json_request("POST", "/uploads/complete",
                               {{"upload_id", upload_id}, {"completed_files", {key}}}, ada.token);
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(svc.get("/selections/" + gallery, ada.token).json()["files"].size(), 1u);
}

TEST_F(UploadsTest, FaultRatesHitAnEvenShareOfRequests) {
  // A rate must lie above 0 and must not exceed 1, and an address must last longer than 0 seconds.
  EXPECT_EQ(post("/__test/faults", {{"path", "/storage/"}, {"status", 500}, {"rate", 0}}).status, 400);
  EXPECT_EQ(post("/__test/faults", {{"path", "/storage/"}, {"status", 500}, {"rate", 1.5}}).status, 400);
  EXPECT_EQ(post("/__test/upload-settings", {{"addressSeconds", 0}}).status, 400);
  // Drops half of the storage PUTs after 1000 bytes. The files below have 20000, so each one is
  // long enough to be cut off midway. The method limits the fault to PUT, which leaves the GET
  // checks alone.
  ASSERT_EQ(post("/__test/faults",
                 {{"method", "PUT"}, {"path", "/storage/"}, {"dropRequestAfterBytes", 1000}, {"rate", 0.5}})
                .status,
            204);
  std::vector<Json> files;
  for (int i = 0; i < 8; ++i) files.push_back(file_spec("f" + std::to_string(i) + ".jpg", 20000));
  Json a = presign(files);
  int dropped = 0;
  for (const Json& f : a["files"]) {
    auto r = put(f["presigned_url"], std::string(20000, 'x'));
    // Asks the storage itself whether the object exists: a dropped request must leave nothing
    // behind, and an answered one must have stored the file.
    const bool stored = svc.get(svc.presign("GET", f["storage_key"])).status == 200;
    EXPECT_EQ(stored, r.status == 200);
    if (!stored) ++dropped;
  }
  // Exactly 8 x 0.5. The test can ask for an exact count because the faults are spread evenly and
  // not drawn at random.
  EXPECT_EQ(dropped, 4);
  // Clears the first fault, which would otherwise go on dropping PUTs and spoil the count below.
  ASSERT_EQ(svc.request("DELETE", "/__test/faults").status, 204);
  ASSERT_EQ(
      post("/__test/faults", {{"method", "PUT"}, {"path", "/storage/"}, {"status", 500}, {"rate", 0.25}})
          .status,
      204);
  int failed = 0;
  // The comparison adds 1 for each 500 answer and 0 otherwise; 8 PUTs at a rate of 0.25 must give
  // 2.
  for (const Json& f : a["files"]) failed += put(f["presigned_url"], "abc").status == 500;
  EXPECT_EQ(failed, 2);
}

}  // namespace
}  // namespace pelgo::service::testing
