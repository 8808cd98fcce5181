// The studio's download addresses over real HTTP: extra-deliverable files through addresses
// that record each download into the gallery's download activity and expire, and album
// addresses limited to the booking's own files.
#include <gtest/gtest.h>

#include "store/database.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Each test starts with a standalone collection of Ada's, its booking and gallery ids, and a
// second studio for the refusals.
class DownloadAddressesTest : public ::testing::Test {
 protected:
  // Checks the status but still parses the body, so a wrong status is reported with the reply text
  // and the test goes on.
  Json ok(const Reply& r, int status = 200) {
    EXPECT_EQ(r.status, status) << r.body;
    return r.json();
  }
  // Addresses come back absolute, while svc.get takes a path. The rfind from position 0 is a
  // starts-with test, and the base is then cut off.
  std::string local(const std::string& url) {
    EXPECT_EQ(url.rfind(svc.url(), 0), 0u) << url;
    return url.substr(svc.url().size());
  }
  Json put_files(const std::string& gallery_id, const std::string& kind, int photos) {
    return ok(svc.json_request("POST", "/__test/gallery-files",
                               {{"galleryId", gallery_id}, {"kind", kind}, {"photos", photos}}),
              201)["files"];
  }
  // Invoices are written straight into the bookings table: their REST rows belong to the bookings area.
  std::string invoice(const std::string& booking_id) {
    // 23 zeros and a one-digit counter make the 24 characters of an id, the first ending in 1. A
    // tenth invoice in one test would make it 25.
    const std::string id = std::string(23, '0') + std::to_string(++invoices_);
    // Opens the service's own database file, so the running service finds the row on its next
    // request.
    Database db(svc.data_dir() / "service.db");
    db.exec("INSERT INTO booking_extra_invoices (id, booking_id, created_at) VALUES (?, ?, 0)",
            {id, booking_id});
    return id;
  }
  std::string invoice_path(const std::string& booking, const std::string& inv) {
    return "/bookings/" + booking + "/extra-deliverable-invoices/" + inv + "/download-urls";
  }

  // The order of these members matters: they are initialised from top to bottom, the sessions need
  // svc, made needs studio, and the two ids are read out of made.
  TestService svc;
  Session studio = svc.account("Ada", "ada@example.com");
  Session other = svc.account("Bo", "bo@example.com");
  Json made = ok(
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Wedding"}}, studio.token), 201);
  std::string booking = made["bookingId"], gallery = made["eventId"];
  int invoices_ = 0;
};

TEST_F(DownloadAddressesTest, ExtraDeliverableDownloadsAreRecordedAndExpire) {
  const Json extra = put_files(gallery, "extra", 2);
  put_files(gallery, "proof", 1);  // proofs are not extra deliverables
  const std::string inv = invoice(booking);

  const Json files = ok(svc.get(invoice_path(booking, inv), studio.token))["files"];
  // Two and not three: the proof lies in the same gallery but is left out of the invoice's files.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["file_name"], extra[0]["file_name"]);

  const std::string first = local(files[0]["url"]);
  Reply got = svc.get(first);
  ASSERT_EQ(got.status, 200);
  // The presigned storage address gives the reference bytes. Comparing inside EXPECT_TRUE keeps
  // the image data out of a failure message.
  EXPECT_TRUE(got.body == svc.get(svc.presign("GET", extra[0]["storage_key"])).body);
  EXPECT_EQ(got.body.substr(0, 3), "\xFF\xD8\xFF");
  // A resumed transfer (a range past the start) is the same download, not a second one.
  EXPECT_EQ(svc.request("GET", first, {}, {}, {}, {{"Range", "bytes=10-"}}).status, 206);

  const Json detail = ok(svc.get("/selections/" + gallery, studio.token));
  // The photo has been fetched three times by now: in full, through storage and as a range. Only
  // the first is recorded, as one entry with one file name.
  ASSERT_EQ(detail["download_activity"].size(), 1u) << detail["download_activity"].dump();
  EXPECT_EQ(detail["download_activity"][0]["email"], "ada@example.com");
  EXPECT_EQ(detail["download_activity"][0]["file_names"], Json::array({extra[0]["file_name"]}));

  // The address is the capability: another file, another e-mail or a late fetch is refused.
  std::string other_file = first;
  // Swaps the 24-character file id and keeps the rest of the address, so the 403 shows that the
  // signature covers the file.
  other_file.replace(other_file.find(extra[0]["id"].get<std::string>()), 24,
                     extra[1]["id"].get<std::string>());
  EXPECT_EQ(svc.get(other_file).status, 403);
  std::string other_email = first;
  // The replacement has the same 7 characters in length, so only the e-mail differs; it is covered
  // by the signature too.
  other_email.replace(other_email.find("who=ada"), 7, "who=eve");
  EXPECT_EQ(svc.get(other_email).status, 403);
  // Sixteen minutes is past the life of an address. The second file's address has not been used
  // before, so age alone is the reason for its refusal.
  svc.advance_clock_ms(16 * 60 * 1000);
  Reply late = svc.get(local(files[1]["url"]));
  EXPECT_EQ(late.status, 403);
  EXPECT_NE(late.body.find("Request has expired"), std::string::npos);
  const Session again = svc.account("Ada", "ada@example.com");  // the first token has expired too
  // Still one entry: the refused fetches left no trace in the activity.
  EXPECT_EQ(ok(svc.get("/selections/" + gallery, again.token))["download_activity"].size(), 1u);
}

TEST_F(DownloadAddressesTest, ExtraDeliverableRefusals) {
  const std::string inv = invoice(booking);
  const Json theirs = ok(
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Theirs"}}, other.token), 201);
  // This invoice really exists, so its 404 under Ada's booking comes from the mismatch between
  // booking and invoice, not from an unknown id.
  const std::string their_inv = invoice(theirs["bookingId"]);
  struct Case {
    const char* what;
    std::string path, token;
    int status;
  };
  // Apart from the missing token, every case answers 404, so a stranger cannot tell another
  // studio's invoice from one that does not exist.
  const std::vector<Case> cases{
      {"no token", invoice_path(booking, inv), "", 401},
      {"another studio", invoice_path(booking, inv), other.token, 404},
      {"unknown invoice", invoice_path(booking, std::string(24, 'f')), studio.token, 404},
      {"malformed invoice", invoice_path(booking, "x'--"), studio.token, 404},
      {"another booking's invoice", invoice_path(booking, their_inv), studio.token, 404},
  };
  for (const auto& c : cases) EXPECT_EQ(svc.get(c.path, c.token).status, c.status) << c.what;
  // With the right token and no extra files the answer is 200 and an empty list, so the 404s above
  // are not caused by the lack of files.
  EXPECT_EQ(ok(svc.get(invoice_path(booking, inv), studio.token))["files"].size(), 0u);
  // No such file was ever added, yet the answer is 403 and not 404, so an unsigned address learns
  // nothing about which files exist.
  EXPECT_EQ(svc.get("/downloads/" + gallery + "/" + std::string(24, 'a')).status, 403);  // unsigned
}

TEST_F(DownloadAddressesTest, AlbumAddressesCoverOnlyTheBookingsFiles) {
  const Json photos = put_files(gallery, "edited", 2);
  const Json theirs = ok(
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Theirs"}}, other.token), 201);
  const Json their_photos = put_files(theirs["eventId"], "edited", 1);
  const std::string path = "/bookings/" + booking + "/albums/album1/download-urls";

  // The other studio's key sits between two of the booking's own, so the answer has to skip it and
  // carry on with the next.
  const Json body = {
      {"storage_keys", {photos[0]["storage_key"], their_photos[0]["storage_key"], photos[1]["storage_key"]}}};
  // A foreign key does not fail the whole request: the booking's keys get addresses and the rest
  // is listed in rejected_keys.
  const Json r = ok(svc.json_request("POST", path, body, studio.token));
  ASSERT_EQ(r["urls"].size(), 2u);
  EXPECT_EQ(r["urls"][0]["storage_key"], photos[0]["storage_key"]);
  EXPECT_EQ(r["rejected_keys"], Json::array({their_photos[0]["storage_key"]}));

  Json too_many = {{"storage_keys", Json::array()}};
  // The booking owns this key, so the 400 comes from the list itself and not from a foreign file.
  for (int i = 0; i < 101; ++i) too_many["storage_keys"].push_back(photos[0]["storage_key"]);
  struct Case {
    const char* what;
    Json body;
    std::string token;
    int status;
  };
  // In the last case {1} becomes the JSON array [1], a proper list whose entry has the wrong type.
  const std::vector<Case> cases{
      {"no token", body, "", 401},
      {"another studio", body, other.token, 404},
      {"101 keys", too_many, studio.token, 400},
      {"no keys", {{"storage_keys", Json::array()}}, studio.token, 400},
      {"keys not a list", {{"storage_keys", "a"}}, studio.token, 400},
      {"key not a string", {{"storage_keys", {1}}}, studio.token, 400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(svc.json_request("POST", path, c.body, c.token).status, c.status) << c.what;

  const std::string url = local(r["urls"][1]["presigned_url"]);
  EXPECT_EQ(svc.get(url).status, 200);
  svc.advance_clock_ms(16 * 60 * 1000);
  // The same address worked just before the clock moved, so only its age can explain the refusal.
  EXPECT_EQ(svc.get(url).status, 403);
}

}  // namespace
}  // namespace pelgo::service::testing
