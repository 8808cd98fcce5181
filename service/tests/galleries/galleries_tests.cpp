// The studio's gallery rows: list, detail, settings, design, cover, order, move, delete,
// collections, standalone collections, PIN, publishing, defaults; who may reach them.
#include <gtest/gtest.h>

#include <regex>
#include <tuple>
#include <vector>

#include "support/studio_records.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Every test starts from the same records: Ada's studio with one client, one booking and one empty
// gallery named Ceremony, and Bob's studio with nothing in it. The tests act over HTTP with a
// token, or through records when they need the store itself.
class GalleriesTest : public ::testing::Test {
 protected:
  // The order is fixed by the ids: the booking needs the client's, and the collection needs the
  // booking's.
  void SetUp() override {
    ada = svc.account("Ada", "ada@studio.test");
    bob = svc.account("Bob", "bob@studio.test");
    client = records.client(ada.token, "Ngozi Eze", "ngozi@example.com");
    booking = records.booking(ada.token, "Eze Wedding", client);
    gallery = records.collection(ada.token, booking, "Ceremony");
  }
  // Does not check the status. Where a test drops the reply, a later read has to show whether the
  // change was made.
  Reply patch(const std::string& path, const Json& body, const std::string& token) {
    return svc.json_request("PATCH", path, body, token);
  }
  // Reads as Ada and without a status check, so tests that expect a refusal call svc.get
  // themselves.
  Json detail(const std::string& id) { return svc.get("/selections/" + id, ada.token).json(); }

  TestService svc;
  // Built on svc, so it has to be declared after it: members are initialised in the order they are
  // declared.
  StudioRecords records{svc};
  Session ada, bob;
  std::string client, booking, gallery;
};

TEST_F(GalleriesTest, NewGalleryFlowListsAndDetailsTheCollection) {
  // The booking's collections, with the payment lock fields.
  Json events = svc.get("/bookings/" + booking + "/events", ada.token).json()["events"];
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["id"], gallery);
  EXPECT_EQ(events[0]["title"], "Ceremony");
  EXPECT_EQ(events[0]["sortOrder"], 0);
  EXPECT_EQ(events[0]["client_gallery_payment_locked"], false);
  EXPECT_EQ(events[0]["outstanding_balance"], 0);

  auto dated = svc.json_request("POST", "/bookings/" + booking + "/events",
                                {{"title", "Reception"}, {"eventDate", "2026-12-21"}, {"eventTime", "18:30"}},
                                ada.token);
  ASSERT_EQ(dated.status, 201) << dated.body;
  EXPECT_EQ(dated.json()["event"]["eventDate"], "2026-12-21");
  // The first collection has sortOrder 0, so a new one is placed after it with 1.
  EXPECT_EQ(dated.json()["event"]["sortOrder"], 1);

  Json d = detail(gallery);
  EXPECT_EQ(d["_id"], gallery);
  EXPECT_EQ(d["booking_id"], booking);
  EXPECT_EQ(d["booking_name"], "Eze Wedding");
  EXPECT_EQ(d["client_name"], "Ngozi Eze");
  EXPECT_EQ(d["event_title"], "Ceremony");
  EXPECT_EQ(d["selection_status"], "new");
  EXPECT_EQ(d["selection_limit"], 0);
  EXPECT_EQ(d["selection_locked"], false);
  EXPECT_EQ(d["files"], Json::array());
  EXPECT_EQ(d["is_standalone"], false);
  EXPECT_EQ(d["booking_code"].get<std::string>().size(), 12u);

  // A standalone collection brings its own hidden booking, with the client when chosen.
  auto standalone = svc.json_request("POST", "/bookings/standalone-collection",
                                     {{"title", "Headshots"}, {"clientId", client}}, ada.token);
  ASSERT_EQ(standalone.status, 201) << standalone.body;
  Json s = standalone.json();
  EXPECT_EQ(s["eventTitle"], "Headshots");
  Json sd = detail(s["eventId"]);
  EXPECT_EQ(sd["is_standalone"], true);
  // The collection reply names both new records, and the detail has to lead back to the same
  // booking.
  EXPECT_EQ(sd["booking_id"], s["bookingId"]);
  EXPECT_EQ(sd["client_name"], "Ngozi Eze");

  // The list: groups by booking, paged by gallery, searchable and filtered by status.
  Json all = svc.get("/selections", ada.token).json();
  // The total counts galleries while items holds one group per booking: Ceremony and Reception
  // share a booking and Headshots has its own, so there are 3 galleries in 2 groups.
  EXPECT_EQ(all["total"], 3);
  EXPECT_EQ(all["has_more"], false);
  ASSERT_EQ(all["items"].size(), 2u);
  // Both bookings belong to the same client, so these checks hold in whatever order the groups
  // arrive.
  for (const Json& group : all["items"]) {
    EXPECT_EQ(group["booking"]["client_name"], "Ngozi Eze");
    EXPECT_EQ(group["booking"]["is_shared"], false);
    for (const Json& e : group["events"]) EXPECT_EQ(e["status"], "new");
  }
  // Limit and skip count galleries, not groups: of 3 galleries the first page takes 2 and the
  // second the last one.
  Json first = svc.get("/selections?limit=2", ada.token).json();
  EXPECT_EQ(first["has_more"], true);
  Json rest = svc.get("/selections?limit=2&skip=2", ada.token).json();
  EXPECT_EQ(rest["has_more"], false);
  // A booking's galleries may be split over two pages, so the galleries inside the groups are
  // added up instead of the groups.
  std::size_t paged = 0;
  for (const Json* page : {&first, &rest})
    for (const Json& g : (*page)["items"]) paged += g["events"].size();
  EXPECT_EQ(paged, 3u);
  // The search ignores case and looks at several names. The booking's title finds its 2 galleries,
  // the client's name finds all 3 because the standalone collection has the same client, and a
  // gallery title finds just that one.
  for (const auto& [q, expected] : std::vector<std::pair<std::string, int>>{{"eze%20wedding", 2},
                                                                            {"NGOZI", 3},
                                                                            {"headshots", 1},
                                                                            {"reception", 1},
                                                                            {"nothing-like-this", 0}}) {
    EXPECT_EQ(svc.get("/selections?q=" + q, ada.token).json()["total"], expected) << q;
  }
  std::string code = d["booking_code"];
  // The booking code is searchable too and brings up both galleries of that booking, but not the
  // standalone one.
  EXPECT_EQ(svc.get("/selections?q=" + code, ada.token).json()["total"], 2);
  EXPECT_EQ(svc.get("/selections?status=new", ada.token).json()["total"], 3);
  EXPECT_EQ(svc.get("/selections?status=delivered", ada.token).json()["total"], 0);

  // Rename and delete inside the booking.
  auto renamed = patch("/bookings/" + booking + "/events/" + gallery, {{"title", "Church"}}, ada.token);
  ASSERT_EQ(renamed.status, 200) << renamed.body;
  EXPECT_EQ(detail(gallery)["event_title"], "Church");
  EXPECT_EQ(svc.request("DELETE", "/bookings/" + booking + "/events/" + gallery, {}, ada.token).status, 204);
  EXPECT_EQ(svc.get("/selections/" + gallery, ada.token).status, 404);
  // One of the 3 galleries is gone. The list and the detail must agree on that.
  EXPECT_EQ(svc.get("/selections", ada.token).json()["total"], 2);
}

TEST_F(GalleriesTest, SettingsDesignCoverAndOrderAreKept) {
  // Each pass sends a single setting, because the route refuses two in one request. The expected
  // key is kept apart from the body since the lock is sent as locked but read back as
  // selection_locked.
  for (const auto& [body, key, value] : std::vector<std::tuple<Json, std::string, Json>>{
           {{{"selection_limit", 25}}, "selection_limit", 25},
           {{{"locked", true}}, "selection_locked", true},
           {{{"intended_for_album", true}}, "intended_for_album", true}}) {
    auto r = patch("/selections/" + gallery + "/settings", body, ada.token);
    ASSERT_EQ(r.status, 200) << r.body;
    // Checked twice: in the reply to the change, then in a new read, which shows that the value
    // was stored.
    EXPECT_EQ(r.json()[key], value);
    EXPECT_EQ(detail(gallery)[key], value) << key;
  }

  auto themed = patch("/selections/" + gallery + "/design",
                      {{"color_theme", "sunset-radiance"},
                       {"font", "elegant"},
                       {"cover_template", "split"},
                       {"spacing", "spacious"},
                       {"roundness", "extra"},
                       {"thumbnail_size", "large"},
                       {"cover_date", "2026-12-24"}},
                      ada.token);
  ASSERT_EQ(themed.status, 200) << themed.body;
  EXPECT_EQ(themed.json()["color_theme"], "sunset-radiance");
  Json d = detail(gallery);
  EXPECT_EQ(d["font"], "elegant");
  EXPECT_EQ(d["cover_template"], "split");
  EXPECT_EQ(d["spacing"], "spacious");
  EXPECT_EQ(d["roundness"], "extra");
  EXPECT_EQ(d["thumbnail_size"], "large");
  EXPECT_EQ(d["cover_date"], "2026-12-24");
  // Null clears a key (the theme shows as the first, the date as the booking's); others stay.
  patch("/selections/" + gallery + "/design", {{"color_theme", nullptr}, {"cover_date", nullptr}}, ada.token);
  d = detail(gallery);
  EXPECT_TRUE(d["color_theme"].is_null());
  EXPECT_TRUE(d["cover_date"].is_null());
  EXPECT_EQ(d["font"], "elegant");
  // A custom theme is only accepted together with its colours, so both go in one request. The mix
  // of upper and lower case has to come back just as it was sent.
  Json colours = {{"background", "#101010"}, {"text", "#FAFAFA"}, {"accent", "#0c5f47"}};
  ASSERT_EQ(patch("/selections/" + gallery + "/design",
                  {{"color_theme", "custom"}, {"custom_colors", colours}}, ada.token)
                .status,
            200);
  EXPECT_EQ(detail(gallery)["custom_colors"], colours);

  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) records.file(gallery, name);
  // The key is taken from the gallery's own second file because a cover from anywhere else is
  // refused with 400.
  std::string key = detail(gallery)["files"][1]["storage_key"];
  auto cover = patch("/selections/" + gallery + "/cover",
                     {{"storage_key", key}, {"focal_x", 0.25}, {"focal_y", 0.75}}, ada.token);
  ASSERT_EQ(cover.status, 200) << cover.body;
  d = detail(gallery);
  EXPECT_EQ(d["album_cover"]["storage_key"], key);
  EXPECT_EQ(d["album_cover"]["focal_x"], 0.25);
  EXPECT_EQ(d["cover_storage_key"], key);
  // The first group and its first gallery can be read directly because Ada has only this one
  // gallery here. The list must show the same cover as the detail.
  Json listed = svc.get("/selections", ada.token).json()["items"][0]["events"][0];
  EXPECT_EQ(listed["album_cover"]["storage_key"], key);
  EXPECT_EQ(listed["total_photos"], 3);

  // The whole order by name; names left out keep their order after the named ones.
  ASSERT_EQ(patch("/selections/" + gallery + "/files/order", {{"file_names", {"c.jpg", "a.jpg"}}}, ada.token)
                .status,
            200);
  std::vector<std::string> order;
  // The detail is kept in a variable because looping straight over detail(gallery)["files"] would
  // leave a reference into a temporary that, before C++23, is destroyed before the first pass.
  Json reordered = detail(gallery);
  for (const Json& f : reordered["files"]) order.push_back(f["file_name"]);
  // The request names c and a, so they come first in that order, and b, which was left out,
  // follows.
  EXPECT_EQ(order, (std::vector<std::string>{"c.jpg", "a.jpg", "b.jpg"}));
}

TEST_F(GalleriesTest, ClientActivityShowsInTheDetailAndGuardsRemoval) {
  std::string a = records.file(gallery, "a.jpg"), b = records.file(gallery, "b.jpg"),
              c = records.file(gallery, "c.jpg");
  // The client's side is played directly on the store, and the results are then read through the
  // studio's routes.
  GalleryStore& store = records.store();
  ASSERT_EQ(patch("/selections/" + gallery + "/settings", {{"selection_limit", 2}}, ada.token).status, 200);
  EXPECT_EQ(store.set_pick(gallery, a, "ngozi@example.com", true).outcome, PickOutcome::Done);
  EXPECT_EQ(store.set_pick(gallery, b, "ngozi@example.com", true).outcome, PickOutcome::Done);
  // With a limit of 2 and a and b already picked, the third pick is refused.
  EXPECT_EQ(store.set_pick(gallery, c, "ngozi@example.com", true).outcome, PickOutcome::LimitReached);
  // The limit counts for each e-mail on its own, so another person can still pick the photo that
  // was just refused.
  EXPECT_EQ(store.set_pick(gallery, c, "chidi@example.com", true).outcome, PickOutcome::Done);
  store.set_like(gallery, c, "chidi@example.com", true);
  store.add_comment(gallery, a, "ngozi@example.com", "Warmer please");
  store.add_comment(gallery, b, "chidi@example.com", "Crop tighter");
  EXPECT_EQ(store.submit_selection(gallery, "ngozi@example.com").count, 2);
  // Picks changed after submitting stay out of the submission until the next one.
  store.set_pick(gallery, b, "ngozi@example.com", false);
  // Two downloads by the same person, one with two files and one with a single file. The activity
  // checks below depend on both.
  store.record_download(gallery, {"ngozi@example.com", "files", {a, b}, 0});
  store.record_download(gallery, {"ngozi@example.com", "file", {a}, 0});

  Json d = detail(gallery);
  // One submission is enough for "ready", although the second person's pick was never submitted.
  EXPECT_EQ(d["selection_status"], "ready");
  EXPECT_FALSE(d["selection_submitted_at"].is_null());
  // Counts come from the submission: a and b are selected although b was unpicked afterwards, and
  // c is skipped because its pick was never submitted. Together they make up the 3 files.
  EXPECT_EQ(d["selected_count"], 2);
  EXPECT_EQ(d["skipped_count"], 1);
  EXPECT_EQ(svc.get("/selections", ada.token).json()["items"][0]["events"][0]["selected_count"], 2);
  // Submitters first, then people who only left notes.
  Json expected_selection =
      Json::array({{{"email", "ngozi@example.com"},
                    {"selected_file_names", {"a.jpg", "b.jpg"}},
                    {"file_notes", Json::array({{{"file_name", "a.jpg"}, {"note", "Warmer please"}}})},
                    {"submitted_at", d["selection_submitted_at"]}},
                   {{"email", "chidi@example.com"},
                    {"selected_file_names", Json::array()},
                    {"file_notes", Json::array({{{"file_name", "b.jpg"}, {"note", "Crop tighter"}}})},
                    {"submitted_at", nullptr}}});
  // The submission time cannot be known in advance, so the expected value borrows it from the
  // reply. The second person's pick of c is missing from the list because only submitted picks
  // appear there.
  EXPECT_EQ(d["selection_by_email"], expected_selection);
  ASSERT_EQ(d["liked_by_email"].size(), 1u);
  EXPECT_EQ(d["liked_by_email"][0]["email"], "chidi@example.com");
  EXPECT_EQ(d["liked_by_email"][0]["liked_file_names"], Json({"c.jpg"}));
  EXPECT_EQ(d["liked_by_email"][0]["likes"],
            Json::array({{{"file_name", "c.jpg"}, {"liked_at", d["liked_by_email"][0]["liked_at"]}}}));
  ASSERT_EQ(d["download_activity"].size(), 1u);
  // The names of both downloads are joined in order and repeats are kept: a and b from the first,
  // then a again from the second. The downloads array keeps the two apart.
  EXPECT_EQ(d["download_activity"][0]["file_names"], Json({"a.jpg", "b.jpg", "a.jpg"}));
  EXPECT_EQ(d["download_activity"][0]["downloads"].size(), 2u);
  std::vector<bool> selected, liked;
  for (const Json& f : d["files"]) {
    selected.push_back(f["selected"]);
    liked.push_back(f["liked"]);
  }
  // The files are listed as a, b, c. Only submitted picks count as selected, while the like on c
  // shows without any submission.
  EXPECT_EQ(selected, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(liked, (std::vector<bool>{false, false, true}));

  // Locked: no picks change.
  patch("/selections/" + gallery + "/settings", {{"locked", true}}, ada.token);
  // The lock holds for taking a pick back as well as for making one, and the next line shows that
  // it stops a submission too.
  EXPECT_EQ(store.set_pick(gallery, a, "ngozi@example.com", false).outcome, PickOutcome::Locked);
  EXPECT_EQ(store.submit_selection(gallery, "ngozi@example.com").outcome, SubmitOutcome::Locked);

  // A picked proof stays until finals arrive; an unpicked one may go.
  std::string path = "/bookings/" + booking + "/events/" + gallery + "/files/";
  // Added after the submission, so nobody has picked it, and it can serve as the photo that may be
  // removed.
  std::string d_id = records.file(gallery, "d.jpg");
  auto refused = svc.request("DELETE", path + a, {}, ada.token);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.json()["error"], "Selected photos can't be removed");
  EXPECT_EQ(svc.request("DELETE", path + d_id, {}, ada.token).status, 204);
  // The second removal of the same file finds nothing, so a repeated delete answers 404 and not
  // 204.
  EXPECT_EQ(svc.request("DELETE", path + d_id, {}, ada.token).status, 404);
  // Four files less the removed d.jpg: the refused delete left a.jpg where it was.
  EXPECT_EQ(detail(gallery)["files"].size(), 3u);

  // The final has the same name as the picked proof but is a file of its own, so the proof's id in
  // a stays valid for the delete below.
  records.file(gallery, "a.jpg", FileKind::Edited);
  d = detail(gallery);
  EXPECT_EQ(d["selection_status"], "edited");
  EXPECT_EQ(d["total_files_delivered"], 1);
  // The same request that met 409 earlier now succeeds, since a final has been delivered and the
  // pick no longer holds the proof back.
  EXPECT_EQ(svc.request("DELETE", path + a, {}, ada.token).status, 204);
}

TEST_F(GalleriesTest, DownloadPinIsTheStudiosAndSealedAtRest) {
  std::string path = "/bookings/" + booking + "/gallery-settings";
  Json off = svc.get(path, ada.token).json();
  EXPECT_EQ(off["requireDownloadPin"], false);
  // The mask is shown even while no PIN is in use, so it says nothing about whether one is set.
  // The PIN field itself is left out completely.
  EXPECT_EQ(off["download_pin_masked"], "****");
  EXPECT_FALSE(off.contains("downloadPin"));

  // The request only turns the setting on; the service makes up the PIN and returns it in the
  // reply.
  auto on = patch(path, {{"requireDownloadPin", true}}, ada.token);
  ASSERT_EQ(on.status, 200) << on.body;
  std::string pin = on.json()["downloadPin"];
  EXPECT_TRUE(std::regex_match(pin, std::regex("[0-9]{4}"))) << pin;
  EXPECT_EQ(on.json()["download_pin_masked"], "****");
  // The studio can read its PIN again later, so the stored form has to be reversible; a one-way
  // hash would break this.
  EXPECT_EQ(svc.get(path, ada.token).json()["downloadPin"], pin);
  EXPECT_TRUE(records.store().check_pin(booking, pin));
  // The right PIN with one more digit must fail, so comparing only the first characters would not
  // be enough.
  EXPECT_FALSE(records.store().check_pin(booking, pin + "0"));
  EXPECT_FALSE(records.store().check_pin(booking, ""));
  // Reads the column directly, past the code that opens the sealed value, to see what is really
  // kept in the table.
  auto stored = records.store().db().query_one(
      "SELECT download_pin_sealed FROM gallery_booking_settings WHERE booking_id = ?", {booking});
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->text(0), pin);
  // Four digits are stored as more than 40 characters, so the column holds far more than the PIN
  // in another notation.
  EXPECT_GT(stored->text(0).size(), 40u);

  auto off_again = patch(path, {{"requireDownloadPin", false}}, ada.token);
  EXPECT_EQ(off_again.json()["requireDownloadPin"], false);
  EXPECT_FALSE(off_again.json().contains("downloadPin"));
  // With the setting off even the correct PIN is refused, so false from check_pin does not always
  // mean a wrong PIN.
  EXPECT_FALSE(records.store().check_pin(booking, pin));
}

TEST_F(GalleriesTest, PublishingDeliversFinalsAndUnpublishingHidesTheBooking) {
  // The gallery has no files yet, so there is nothing to deliver and the booking cannot be
  // published.
  auto empty = svc.request("POST", "/bookings/" + booking + "/publish", {}, ada.token);
  EXPECT_EQ(empty.status, 400);
  EXPECT_FALSE(empty.json()["error"].get<std::string>().empty());

  // A second gallery in the same booking with a proof but no final, to show that publishing treats
  // each gallery by what it holds.
  std::string proofs_only = records.collection(ada.token, booking, "Proofs only");
  records.file(proofs_only, "p.jpg");
  records.file(gallery, "f.jpg", FileKind::Edited);
  auto published = svc.request("POST", "/bookings/" + booking + "/publish", {}, ada.token);
  ASSERT_EQ(published.status, 200) << published.body;
  EXPECT_EQ(published.json()["published"], true);
  Json d = detail(gallery);
  EXPECT_EQ(d["selection_status"], "delivered");
  EXPECT_FALSE(d["delivered_at"].is_null());
  EXPECT_EQ(d["is_published"], true);
  // The booking is published as a whole, but a gallery without finals is not marked as delivered.
  EXPECT_EQ(detail(proofs_only)["selection_status"], "pending");
  EXPECT_TRUE(records.store().booking(booking)->published);

  ASSERT_EQ(svc.request("POST", "/bookings/" + booking + "/unpublish", {}, ada.token).status, 200);
  EXPECT_EQ(detail(gallery)["is_published"], false);
  // Unpublishing keeps the booking and its code: the lookup still finds it, and only the flag has
  // changed. The code comes from the detail read before.
  EXPECT_FALSE(records.store().booking_by_code(d["booking_code"])->published);
}

TEST_F(GalleriesTest, MovingAGalleryStaysInsideTheStudio) {
  std::string other = records.booking(ada.token, "Second booking");
  std::string bobs = records.booking(bob.token, "Bob's booking");
  // Another studio's booking is answered like an unknown one, although the gallery itself is
  // Ada's.
  EXPECT_EQ(patch("/selections/" + gallery + "/booking", {{"booking_id", bobs}}, ada.token).status, 404);
  auto moved = patch("/selections/" + gallery + "/booking", {{"booking_id", other}}, ada.token);
  ASSERT_EQ(moved.status, 200) << moved.body;
  EXPECT_EQ(detail(gallery)["booking_id"], other);
  // An ordinary booking stays when its last gallery moves out; its list is just empty.
  EXPECT_EQ(svc.get("/bookings/" + booking + "/events", ada.token).json()["events"], Json::array());

  // Moving a standalone gallery leaves no empty hidden booking behind.
  Json s =
      svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Loose"}}, ada.token).json();
  ASSERT_EQ(
      patch("/selections/" + s["eventId"].get<std::string>() + "/booking", {{"booking_id", other}}, ada.token)
          .status,
      200);
  // Unlike the ordinary booking above, the hidden one is removed together with its only gallery.
  EXPECT_EQ(svc.get("/bookings/" + s["bookingId"].get<std::string>(), ada.token).status, 404);
  // Ceremony and Loose, the two galleries moved here.
  EXPECT_EQ(svc.get("/bookings/" + other + "/events", ada.token).json()["events"].size(), 2u);
}

TEST_F(GalleriesTest, GalleryDefaultsPerStudio) {
  // Defaults can be read before anything was saved: there is no text, and the disclaimer counts as
  // enabled.
  Json initial = svc.get("/selections/gallery-defaults", ada.token).json();
  EXPECT_TRUE(initial["selection_disclaimer"].is_null());
  EXPECT_EQ(initial["selection_disclaimer_enabled"], true);
  auto saved = patch("/selections/gallery-defaults", {{"selection_disclaimer", "Pick up to 50."}}, ada.token);
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(saved.json()["selection_disclaimer"], "Pick up to 50.");
  // Sends only the switch. The read below must still find the text, so a key left out of the
  // request keeps its value.
  patch("/selections/gallery-defaults", {{"selection_disclaimer_enabled", false}}, ada.token);
  Json now = svc.get("/selections/gallery-defaults", ada.token).json();
  EXPECT_EQ(now["selection_disclaimer"], "Pick up to 50.");
  EXPECT_EQ(now["selection_disclaimer_enabled"], false);
  // A text of nothing but spaces is stored as no text at all, which is also the way back to the
  // initial state.
  EXPECT_TRUE(patch("/selections/gallery-defaults", {{"selection_disclaimer", "  "}}, ada.token)
                  .json()["selection_disclaimer"]
                  .is_null());
  EXPECT_TRUE(svc.get("/selections/gallery-defaults", bob.token).json()["selection_disclaimer"].is_null());
}

TEST_F(GalleriesTest, BadBodiesAndUnknownIdsAnswerWithAnError) {
  std::string file = records.file(gallery, "a.jpg");
  const std::string g = "/selections/" + gallery, e = "/bookings/" + booking + "/events";
  // Has the shape of a real id but belongs to no record, so it tests the lookup; "not-an-id" in
  // the table covers an id of the wrong shape.
  const std::string unknown = "0123456789abcdef01234567";
  // Method, path, body and expected status; a null body means that none is sent. Some values look
  // right and are still refused: 2026-02-30 is no real day, an order may not name a file twice,
  // and two settings that are valid alone may not come together. In the POST and PATCH rows with
  // an unknown id the body is valid, so the 404 is about the id.
  const std::vector<std::tuple<std::string, std::string, Json, int>> cases = {
      {"PATCH", g + "/settings", Json::object(), 400},
      {"PATCH", g + "/settings", {{"selection_limit", -1}}, 400},
      {"PATCH", g + "/settings", {{"selection_limit", "5"}}, 400},
      {"PATCH", g + "/settings", {{"locked", "yes"}}, 400},
      {"PATCH", g + "/settings", {{"locked", true}, {"selection_limit", 3}}, 400},
      {"PATCH", g + "/design", Json::object(), 400},
      {"PATCH", g + "/design", {{"color_theme", "neon"}}, 400},
      {"PATCH", g + "/design", {{"font", 3}}, 400},
      {"PATCH", g + "/design", {{"color_theme", "custom"}}, 400},
      {"PATCH",
       g + "/design",
       {{"custom_colors", {{"background", "red"}, {"text", "#000000"}, {"accent", "#000000"}}}},
       400},
      {"PATCH", g + "/design", {{"cover_date", "2026-02-30"}}, 400},
      {"PATCH", g + "/design", {{"spacing", "huge"}}, 400},
      {"PATCH", g + "/cover", {{"storage_key", "studios/someone/else.jpg"}}, 400},
      {"PATCH",
       g + "/cover",
       {{"storage_key", "studios/test/" + gallery + "/proof/a.jpg"}, {"focal_x", 2}},
       400},
      {"PATCH", g + "/files/order", {{"file_names", "a.jpg"}}, 400},
      {"PATCH", g + "/files/order", {{"file_names", {"a.jpg", "a.jpg"}}}, 400},
      {"PATCH", g + "/files/order", {{"file_names", {"nope.jpg"}}}, 400},
      {"PATCH", g + "/booking", Json::object(), 400},
      {"PATCH", g + "/booking", {{"booking_id", unknown}}, 404},
      {"POST", e, Json::object(), 400},
      {"POST", e, {{"title", "   "}}, 400},
      {"POST", e, {{"title", "x"}, {"eventDate", "tomorrow"}}, 400},
      {"POST", e, {{"title", "x"}, {"eventTime", "25:00"}}, 400},
      {"PATCH", e + "/" + gallery, Json::object(), 400},
      {"PATCH", e + "/" + gallery, {{"deliverables_payment_override", "yes"}}, 400},
      {"POST", "/bookings/standalone-collection", Json::object(), 400},
      {"POST", "/bookings/standalone-collection", {{"title", "x"}, {"clientId", unknown}}, 404},
      {"PATCH", "/bookings/" + booking + "/gallery-settings", Json::object(), 400},
      {"PATCH", "/bookings/" + booking + "/gallery-settings", {{"requireDownloadPin", "yes"}}, 400},
      {"PATCH", "/selections/gallery-defaults", Json::object(), 400},
      {"PATCH", "/selections/gallery-defaults", {{"selection_disclaimer", std::string(501, 'x')}}, 400},
      {"GET", "/selections?status=weird", nullptr, 400},
      {"GET", "/selections?limit=0", nullptr, 400},
      {"GET", "/selections/" + unknown, nullptr, 404},
      {"GET", "/selections/not-an-id", nullptr, 404},
      {"GET", "/bookings/" + unknown + "/events", nullptr, 404},
      {"PATCH", e + "/" + unknown, {{"title", "x"}}, 404},
      {"DELETE", e + "/" + gallery + "/files/" + unknown, nullptr, 404},
      {"DELETE", e + "/" + unknown, nullptr, 404},
      {"POST", "/bookings/" + unknown + "/publish", nullptr, 404},
      {"GET", "/team-members/memberships/" + unknown + "/events", nullptr, 404},
  };
  for (const auto& [method, path, body, status] : cases) {
    // A null entry is sent without any body, because passing it to json_request would send a JSON
    // value instead of nothing.
    auto r = body.is_null() ? svc.request(method, path, {}, ada.token)
                            : svc.json_request(method, path, body, ada.token);
    EXPECT_EQ(r.status, status) << method << " " << path << " " << body.dump() << " → " << r.body;
    // Whatever the status, a refusal must be JSON with a text under "error". The status check
    // alone would let an empty or differently shaped reply through.
    EXPECT_TRUE(r.json().contains("error") && r.json()["error"].is_string())
        << method << " " << path << " " << r.body;
  }
  // The field and value would be fine as JSON, so the content type alone is refused.
  EXPECT_EQ(svc.request("PATCH", g + "/design", "font=modern", ada.token, "application/x-www-form-urlencoded")
                .status,
            415);
  // Nothing of the refused changes stuck.
  Json d = detail(gallery);
  // Limit, theme and file count still have their starting values, so no refused request was
  // applied in part.
  EXPECT_EQ(d["selection_limit"], 0);
  EXPECT_TRUE(d["color_theme"].is_null());
  EXPECT_EQ(d["files"].size(), 1u);
}

// Every row, for a gallery of Ada's studio: Bob (another studio) never reads or changes
// it, and nobody without a token does.
TEST_F(GalleriesTest, AnotherStudiosGalleryIsNeverReachable) {
  // A real file id and a real storage key are used, so a refusal cannot be put down to a missing
  // record.
  std::string file = records.file(gallery, "a.jpg");
  std::string key = detail(gallery)["files"][0]["storage_key"];
  std::string bobs_booking = records.booking(bob.token, "Bob's");
  const std::string g = "/selections/" + gallery, e = "/bookings/" + booking + "/events";
  // The last three rows use a booking that Bob does own. A check of the booking alone would let
  // them pass, so the gallery must also be matched against the booking in the path.
  const std::vector<std::tuple<std::string, std::string, Json>> rows = {
      {"GET", g, nullptr},
      {"PATCH", g + "/settings", {{"locked", true}}},
      {"PATCH", g + "/design", {{"font", "modern"}}},
      {"PATCH", g + "/cover", {{"storage_key", key}}},
      {"PATCH", g + "/files/order", {{"file_names", {"a.jpg"}}}},
      {"PATCH", g + "/booking", {{"booking_id", bobs_booking}}},
      {"GET", e, nullptr},
      {"POST", e, {{"title", "Intruder"}}},
      {"PATCH", e + "/" + gallery, {{"title", "Intruder"}}},
      {"PATCH", e + "/" + gallery, {{"deliverables_payment_override", true}}},
      {"DELETE", e + "/" + gallery + "/files/" + file, nullptr},
      {"DELETE", e + "/" + gallery, nullptr},
      {"GET", "/bookings/" + booking + "/gallery-settings", nullptr},
      {"PATCH", "/bookings/" + booking + "/gallery-settings", {{"requireDownloadPin", true}}},
      {"POST", "/bookings/" + booking + "/publish", nullptr},
      {"POST", "/bookings/" + booking + "/unpublish", nullptr},
      {"GET", "/bookings/" + booking + "/members", nullptr},
      {"GET", "/bookings/" + booking, nullptr},
      // Ada's gallery through Bob's own booking.
      {"PATCH", "/bookings/" + bobs_booking + "/events/" + gallery, {{"title", "Intruder"}}},
      {"DELETE", "/bookings/" + bobs_booking + "/events/" + gallery + "/files/" + file, nullptr},
      {"DELETE", "/bookings/" + bobs_booking + "/events/" + gallery, nullptr},
  };
  for (const auto& [method, path, body] : rows) {
    // Sends the same row once per token, so the token is the only difference between the two
    // calls. Capturing the loop's structured bindings in a lambda needs C++20.
    auto call = [&](const std::string& token) {
      return body.is_null() ? svc.request(method, path, {}, token)
                            : svc.json_request(method, path, body, token);
    };
    auto stranger = call(bob.token);
    // 404 and not 403, the same answer as for an unknown id, so Bob does not learn that the
    // gallery exists.
    EXPECT_EQ(stranger.status, 404) << method << " " << path << " → " << stranger.body;
    // The refusal itself must not give away the gallery's title either.
    EXPECT_EQ(stranger.body.find("Ceremony"), std::string::npos) << path;
    EXPECT_EQ(call("").status, 401) << method << " " << path;
  }
  // A list has no id to refuse, so here the separation between studios shows as an empty result,
  // with and without a search.
  EXPECT_EQ(svc.get("/selections", bob.token).json()["total"], 0);
  EXPECT_EQ(svc.get("/selections?q=Ceremony", bob.token).json()["items"], Json::array());
  // Read again as Ada: title, lock, font, files, booking and publishing are as they were before
  // the rows ran, so no refused call had an effect.
  Json d = detail(gallery);
  EXPECT_EQ(d["event_title"], "Ceremony");
  EXPECT_EQ(d["selection_locked"], false);
  EXPECT_TRUE(d["font"].is_null());
  EXPECT_EQ(d["files"].size(), 1u);
  EXPECT_EQ(d["booking_id"], booking);
  EXPECT_EQ(d["is_published"], false);
}

// A team member added to one booking, limited to one of its galleries.
TEST_F(GalleriesTest, SharedBookingShowsOnlyTheMembersGalleries) {
  Session tobi = svc.account("Tobi", "tobi@example.com");
  auto invited = svc.json_request("POST", "/__test/invites",
                                  {{"ownerEmail", "ada@studio.test"}, {"email", "tobi@example.com"}});
  ASSERT_EQ(invited.status, 201) << invited.body;
  std::string member = invited.json()["id"];
  // The steps have to come in this order: the owner's invitation, acceptance with the invited
  // person's own token, and only then a place on a booking.
  ASSERT_EQ(svc.request("POST", "/team-members/invites/" + member + "/accept", {}, tobi.token).status, 200);
  // Lies in the same booking but is not in the allowed list, so every view the member gets has to
  // leave it out.
  std::string hidden = records.collection(ada.token, booking, "Private");

  // Before being added to a booking, the member sees nothing of the studio.
  EXPECT_EQ(svc.get("/selections/" + gallery, tobi.token).status, 404);
  Json perms = {{"canViewGallery", true}};
  // The membership id from the invitation is used here. The allowed list holds one gallery, which
  // narrows the viewing permission to that gallery.
  auto added = svc.json_request(
      "POST", "/bookings/" + booking + "/members",
      {{"team_member_id", member}, {"permissions", perms}, {"allowed_event_ids", {gallery}}}, ada.token);
  ASSERT_EQ(added.status, 201) << added.body;
  // Adding the same member again is refused. This request has no gallery list, and the checks
  // below show that it did not widen the first grant.
  EXPECT_EQ(svc.json_request("POST", "/bookings/" + booking + "/members",
                             {{"team_member_id", member}, {"permissions", perms}}, ada.token)
                .status,
            409);

  Json list = svc.get("/selections", tobi.token).json();
  // One of the booking's two galleries: the total must follow the allowed list, not the size of
  // the booking.
  ASSERT_EQ(list["total"], 1);
  EXPECT_EQ(list["items"][0]["booking"]["is_shared"], true);
  EXPECT_EQ(list["items"][0]["booking"]["owner_name"], "Ada");
  EXPECT_EQ(list["items"][0]["events"][0]["id"], gallery);
  // The same gallery reached by way of the membership. For Bob, who is not part of it, that id
  // answers 404.
  Json through_membership = svc.get("/team-members/memberships/" + member + "/events", tobi.token).json();
  EXPECT_EQ(through_membership["total"], 1);
  EXPECT_EQ(svc.get("/team-members/memberships/" + member + "/events", bob.token).status, 404);

  auto seen = svc.get("/selections/" + gallery, tobi.token);
  ASSERT_EQ(seen.status, 200) << seen.body;
  EXPECT_EQ(seen.json()["is_shared"], true);
  // The hidden gallery answers 404 although the member can open the booking around it.
  EXPECT_EQ(svc.get("/selections/" + hidden, tobi.token).status, 404);
  Json events = svc.get("/bookings/" + booking + "/events", tobi.token).json()["events"];
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["id"], gallery);
  Json shared_booking = svc.get("/bookings/" + booking, tobi.token).json()["booking"];
  EXPECT_EQ(shared_booking["isShared"], true);
  // The booking's own reply carries a list of galleries too, and it has to be cut down in the same
  // way.
  EXPECT_EQ(shared_booking["events"].size(), 1u);
  EXPECT_EQ(svc.get("/bookings?shared_only=true", tobi.token).json()["total"], 1);

  // Viewing is not changing; the PIN and the members list are the studio's.
  EXPECT_EQ(patch("/selections/" + gallery + "/design", {{"font", "modern"}}, tobi.token).status, 403);
  // 403 here and not 404: the member may see the booking, so there is nothing to hide, only a
  // permission that is missing.
  EXPECT_EQ(svc.json_request("POST", "/bookings/" + booking + "/events", {{"title", "x"}}, tobi.token).status,
            403);
  EXPECT_EQ(svc.get("/bookings/" + booking + "/gallery-settings", tobi.token).status, 403);
  EXPECT_EQ(svc.get("/bookings/" + booking + "/members", tobi.token).status, 403);

  // With event management the member may change the gallery, still not the payment lock.
  std::string member_row = added.json()["member"]["id"];
  // The path takes the id of the member's row on this booking, not the membership id used when
  // adding. The gallery list is sent again along with the wider permissions.
  ASSERT_EQ(svc.json_request("PATCH", "/bookings/" + booking + "/members/" + member_row,
                             {{"permissions", {{"canViewGallery", true}, {"canManageEvents", true}}},
                              {"allowed_event_ids", {gallery}}},
                             ada.token)
                .status,
            200);
  // The same change that met 403 before now succeeds with the same token, so new permissions apply
  // without signing in again.
  EXPECT_EQ(patch("/selections/" + gallery + "/design", {{"font", "modern"}}, tobi.token).status, 200);
  // The payment override goes through the same route as a rename, so it needs a check of its own:
  // event management is not enough for it.
  EXPECT_EQ(patch("/bookings/" + booking + "/events/" + gallery, {{"deliverables_payment_override", true}},
                  tobi.token)
                .status,
            403);

  // Removal counts at once for the token already in use: the gallery answers 404 again and the
  // member's list is empty.
  ASSERT_EQ(svc.request("DELETE", "/bookings/" + booking + "/members/" + member_row, {}, ada.token).status,
            204);
  EXPECT_EQ(svc.get("/selections/" + gallery, tobi.token).status, 404);
  EXPECT_EQ(svc.get("/selections", tobi.token).json()["total"], 0);
}

}  // namespace
}  // namespace pelgo::service::testing
