// The studio's records: clients and bookings, their lists and failures, what survives a
// restart, and the demo studio's records.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "support/studio_records.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Two studios share one service, so Bob's records serve as a check that Ada's lists, counts and
// ids stay separate. The sessions are filled in SetUp, once the members are built.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ada = svc.account("Ada", "ada@studio.test");
    bob = svc.account("Bob", "bob@studio.test");
  }
  TestService svc;
  // This helper is built from svc, so it must be declared after it.
  StudioRecords records{svc};
  Session ada, bob;
};

TEST_F(RecordsTest, ClientsAreCreatedSearchedPagedEditedAndDeleted) {
  auto created = svc.json_request(
      "POST", "/clients", {{"name", "  Ngozi Eze "}, {"email", "ngozi@example.com"}, {"phone", "+234 800"}},
      ada.token);
  ASSERT_EQ(created.status, 201) << created.body;
  Json c = created.json()["client"];
  std::string id = c["_id"];
  // The name was sent with spaces around it and comes back trimmed.
  EXPECT_EQ(c["name"], "Ngozi Eze");
  EXPECT_EQ(c["email"], "ngozi@example.com");
  EXPECT_EQ(c["totalRevenue"], 0);
  for (const char* name : {"Chidi Obi", "Amaka Obi", "Bayo Ade"}) records.client(ada.token, name);
  // Ada now has four clients and Bob one. The total of 4 below would be 5 if Bob's were counted.
  records.client(bob.token, "Bob's client");

  Json all = svc.get("/clients", ada.token).json();
  EXPECT_EQ(all["total"], 4);
  std::vector<std::string> names;
  for (const Json& x : all["clients"]) names.push_back(x["name"]);
  // The list is sorted by name and not by creation: Ngozi was created first and comes last.
  EXPECT_EQ(names, (std::vector<std::string>{"Amaka Obi", "Bayo Ade", "Chidi Obi", "Ngozi Eze"}));
  Json page = svc.get("/clients?limit=3&skip=0", ada.token).json();
  EXPECT_EQ(page["clients"].size(), 3u);
  EXPECT_EQ(page["has_more"], true);
  // Skipping three of four leaves one client on the page, so nothing follows it. The page before,
  // 0 to 2, still had one to come.
  EXPECT_EQ(svc.get("/clients?limit=3&skip=3", ada.token).json()["has_more"], false);
  // The search ignores case and finds both Obi names. The next query, with %40 for "@", matches an
  // email, so the search isn't limited to names.
  EXPECT_EQ(svc.get("/clients?q=obi", ada.token).json()["total"], 2);
  EXPECT_EQ(svc.get("/clients?q=ngozi%40example", ada.token).json()["total"], 1);

  EXPECT_EQ(svc.get("/clients/" + id, ada.token).json()["client"]["phone"], "+234 800");
  auto edited =
      svc.json_request("PATCH", "/clients/" + id,
                       {{"name", "Ngozi E."}, {"phone", nullptr}, {"instagramHandle", "@ngozi"}}, ada.token);
  ASSERT_EQ(edited.status, 200) << edited.body;
  EXPECT_EQ(edited.json()["client"]["name"], "Ngozi E.");
  EXPECT_TRUE(edited.json()["client"]["phone"].is_null());
  EXPECT_EQ(edited.json()["client"]["instagramHandle"], "ngozi");
  EXPECT_EQ(edited.json()["client"]["email"], "ngozi@example.com");

  // Deleting is only for clients without bookings.
  std::string booking = records.booking(ada.token, "Shoot", id);
  auto refused = svc.request("DELETE", "/clients/" + id, {}, ada.token);
  // The client exists and belongs to Ada, so the refusal is a conflict, 409, and not a 404. It
  // comes from the booking made just above.
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.json()["error"], "Only possible when the client has no bookings.");
  std::string lone = records.client(ada.token, "Lone");
  // A client without bookings is deleted with an empty 204 answer, and reading it afterwards gives
  // 404.
  EXPECT_EQ(svc.request("DELETE", "/clients/" + lone, {}, ada.token).status, 204);
  EXPECT_EQ(svc.get("/clients/" + lone, ada.token).status, 404);
}

TEST_F(RecordsTest, ClientFailuresNameTheProblem) {
  std::string mine = records.client(ada.token, "Mine");
  std::string bobs = records.client(bob.token, "Bob's");
  // Each row is a method, a path, a body and the expected status. A null body means a request
  // without one, while Json::object() is sent as an empty object. The phone of 41 characters and
  // the name of 201 are both too long.
  const std::vector<std::tuple<std::string, std::string, Json, int>> cases = {
      {"POST", "/clients", Json::object(), 400},
      {"POST", "/clients", {{"name", "   "}}, 400},
      {"POST", "/clients", {{"name", 42}}, 400},
      {"POST", "/clients", {{"name", "X"}, {"email", "not-an-address"}}, 400},
      {"POST", "/clients", {{"name", "X"}, {"phone", std::string(41, '1')}}, 400},
      {"POST", "/clients", {{"name", std::string(201, 'x')}}, 400},
      {"PATCH", "/clients/" + mine, {{"name", ""}}, 400},
      {"GET", "/clients?limit=500", nullptr, 400},
      {"GET", "/clients/" + bobs, nullptr, 404},
      {"PATCH", "/clients/" + bobs, {{"name", "Taken"}}, 404},
      {"DELETE", "/clients/" + bobs, nullptr, 404},
      {"GET", "/clients/" + bobs + "/bookings", nullptr, 404},
      {"GET", "/clients/nonsense", nullptr, 404},
  };
  for (const auto& [method, path, body, status] : cases) {
    // JSON null is the marker for "send no body", so GET and DELETE rows go through the plain
    // request.
    auto r = body.is_null() ? svc.request(method, path, {}, ada.token)
                            : svc.json_request(method, path, body, ada.token);
    EXPECT_EQ(r.status, status) << method << " " << path << " " << body.dump() << " → " << r.body;
    // Every refusal in the table has to carry its reason as a string under "error", whatever its
    // status.
    EXPECT_TRUE(r.json()["error"].is_string()) << r.body;
  }
  // Ada's attempts to rename and delete Bob's client were answered with 404. Reading it as Bob
  // shows that they also changed nothing.
  EXPECT_EQ(svc.get("/clients/" + bobs, bob.token).json()["client"]["name"], "Bob's");
  // The first element is spelled out as a std::string because a braced list in a range-for needs
  // elements of one type, and the other two are strings made by concatenation.
  for (const std::string& path :
       {std::string("/clients"), "/clients/" + mine, "/clients/" + mine + "/bookings"})
    EXPECT_EQ(svc.get(path).status, 401) << path;
}

TEST_F(RecordsTest, BookingsAreCreatedListedByFilterAndDetailed) {
  std::string ngozi = records.client(ada.token, "Ngozi Eze", "ngozi@example.com");
  auto created = svc.json_request("POST", "/bookings",
                                  {{"title", "Eze Wedding"},
                                   {"clientId", ngozi},
                                   {"eventDate", "2026-12-20"},
                                   {"eventEndDate", "2026-12-21"},
                                   {"eventTime", "10:00"},
                                   {"eventLocation", "Lagos"},
                                   {"amounts", {{"clientTotal", 500000}, {"depositAmount", 100000}}}},
                                  ada.token);
  ASSERT_EQ(created.status, 201) << created.body;
  Json b = created.json()["booking"];
  std::string id = b["_id"];
  EXPECT_EQ(b["title"], "Eze Wedding");
  EXPECT_EQ(b["clientName"], "Ngozi Eze");
  // The client was sent as a plain id but comes back as an object under the same name, with the id
  // inside it.
  EXPECT_EQ(b["clientId"]["_id"], ngozi);
  EXPECT_EQ(b["eventEndDate"], "2026-12-21");
  EXPECT_EQ(b["totalAmount"], 500000);
  // Only this booking, with its date and amounts, is pending. The two made below are active, which
  // is where the status counts of 1 and 2 in the filter table come from.
  EXPECT_EQ(b["status"], "pending");
  EXPECT_EQ(b["isShared"], false);
  EXPECT_EQ(b["studio"]["email"], "ada@studio.test");
  std::string code = b["bookingCode"];
  // The code is given under two spellings, and both have to hold the same value.
  EXPECT_EQ(b["booking_code"], code);

  // A new client given with the booking; a bare title; another of the studio's.
  auto with_client = svc.json_request("POST", "/bookings",
                                      {{"title", "Portraits"}, {"client", {{"name", "Femi"}}}}, ada.token);
  ASSERT_EQ(with_client.status, 201) << with_client.body;
  // The client is created together with the booking from the nested object. Its name is also what
  // the "?q=femi" filter finds later.
  EXPECT_EQ(with_client.json()["booking"]["clientName"], "Femi");
  auto bare = svc.json_request("POST", "/bookings", Json::object(), ada.token);
  ASSERT_EQ(bare.status, 201) << bare.body;
  // An empty body is a valid booking, and its title falls back to "Project".
  EXPECT_EQ(bare.json()["booking"]["title"], "Project");
  EXPECT_EQ(bare.json()["booking"]["status"], "active");
  // Bob's booking must not appear in any of the counts below.
  records.booking(bob.token, "Bob's own");

  std::set<std::string> codes{code, with_client.json()["booking"]["bookingCode"],
                              bare.json()["booking"]["bookingCode"]};
  // A set drops duplicates, so three entries prove that the three codes differ.
  EXPECT_EQ(codes.size(), 3u);
  for (const auto& c : codes) EXPECT_EQ(c.size(), 12u);

  // A collection with an unpaid invoice is eligible for the payment lock.
  std::string gallery = records.collection(ada.token, id, "Ceremony");
  Json lock = svc.get("/bookings/" + id + "/events", ada.token).json()["events"][0];
  EXPECT_EQ(lock["client_gallery_payment_lock_eligible"], true);
  EXPECT_EQ(lock["client_gallery_payment_locked"], true);
  // The balance is the full clientTotal of 500000. The agreed deposit of 100000 doesn't lower it.
  EXPECT_EQ(lock["outstanding_balance"], 500000);
  // The override lifts the lock for this one collection although the balance is still open.
  auto unlocked = svc.json_request("PATCH", "/bookings/" + id + "/events/" + gallery,
                                   {{"deliverables_payment_override", true}}, ada.token);
  EXPECT_EQ(unlocked.json()["client_gallery_payment_locked"], false);
  EXPECT_EQ(svc.get("/bookings/" + id, ada.token).json()["booking"]["events"][0]["id"], gallery);

  // Ada's three bookings are Eze Wedding, Portraits and Project. The "upcoming" group holds all
  // three, so bookings without a date count as upcoming. The text search covers the booking code
  // and the client's name, and "eze", found in both title and client, still counts its booking
  // once.
  for (const auto& [query, total] : std::vector<std::pair<std::string, int>>{{"", 3},
                                                                             {"?group=upcoming", 3},
                                                                             {"?group=delivered", 0},
                                                                             {"?status=pending", 1},
                                                                             {"?status=active", 2},
                                                                             {"?q=eze", 1},
                                                                             {"?q=" + code, 1},
                                                                             {"?q=femi", 1},
                                                                             {"?owned_only=true", 3},
                                                                             {"?shared_only=true", 0},
                                                                             {"?standalone_only=true", 0}}) {
    EXPECT_EQ(svc.get("/bookings" + query, ada.token).json()["total"], total) << query;
  }
  Json page = svc.get("/bookings?limit=2", ada.token).json();
  EXPECT_EQ(page["bookings"].size(), 2u);
  EXPECT_EQ(page["has_more"], true);
  EXPECT_EQ(page["bookings"][0]["title"], "Eze Wedding");  // dated bookings first, latest date first

  Json of_client = svc.get("/clients/" + ngozi + "/bookings", ada.token).json();
  ASSERT_EQ(of_client["bookings"].size(), 1u);
  EXPECT_EQ(of_client["bookings"][0]["_id"], id);
  // A search without matches gives an empty array, not null or a missing field.
  EXPECT_EQ(svc.get("/clients/" + ngozi + "/bookings?q=nothing", ada.token).json()["bookings"],
            Json::array());

  // A standalone collection's booking is listed only when asked for.
  svc.json_request("POST", "/bookings/standalone-collection", {{"title", "Loose"}}, ada.token);
  // The total stays at 3 although a fourth booking now exists. With standalone_only it goes from
  // the 0 seen in the table to 1.
  EXPECT_EQ(svc.get("/bookings", ada.token).json()["total"], 3);
  EXPECT_EQ(svc.get("/bookings?standalone_only=true", ada.token).json()["total"], 1);
}

TEST_F(RecordsTest, BookingFailuresNameTheProblem) {
  std::string bobs_client = records.client(bob.token, "Bob's");
  std::string bobs_booking = records.booking(bob.token, "Bob's booking");
  // This id has 24 hexadecimal digits but belongs to no record, whereas "not-an-id" doesn't have
  // that form. Both are answered with 404.
  const std::string unknown = "0123456789abcdef01234567";
  // An empty booking is accepted, so each refused body fails because of the one field it sends.
  // 2026 isn't a leap year, which makes February 29 an invalid date even though its format is
  // right. The nested client is refused because it has an email but no name.
  const std::vector<std::tuple<std::string, std::string, Json, int>> cases = {
      {"POST", "/bookings", {{"eventDate", "20-12-2026"}}, 400},
      {"POST", "/bookings", {{"eventDate", "2026-02-29"}}, 400},
      {"POST", "/bookings", {{"eventTime", "7pm"}}, 400},
      {"POST", "/bookings", {{"title", 5}}, 400},
      {"POST", "/bookings", {{"bookingType", "party"}}, 400},
      {"POST", "/bookings", {{"amounts", {{"clientTotal", -1}}}}, 400},
      {"POST", "/bookings", {{"depositPercent", 150}}, 400},
      {"POST", "/bookings", {{"headcount", -3}}, 400},
      {"POST", "/bookings", {{"client", {{"email", "x@example.com"}}}}, 400},
      {"POST", "/bookings", {{"clientId", unknown}}, 404},
      {"POST", "/bookings", {{"clientId", bobs_client}}, 404},
      {"GET", "/bookings?group=someday", nullptr, 400},
      {"GET", "/bookings?shared_only=maybe", nullptr, 400},
      {"GET", "/bookings?limit=0", nullptr, 400},
      {"GET", "/bookings?skip=-1", nullptr, 400},
      {"GET", "/bookings/" + unknown, nullptr, 404},
      {"GET", "/bookings/" + bobs_booking, nullptr, 404},
      {"GET", "/bookings/not-an-id", nullptr, 404},
  };
  for (const auto& [method, path, body, status] : cases) {
    auto r = body.is_null() ? svc.request(method, path, {}, ada.token)
                            : svc.json_request(method, path, body, ada.token);
    EXPECT_EQ(r.status, status) << method << " " << path << " " << body.dump() << " → " << r.body;
    EXPECT_TRUE(r.json()["error"].is_string()) << r.body;
  }
  // Bob's booking exists at this point, so the 0 shows both that no refused request left a booking
  // and that Ada doesn't see his.
  EXPECT_EQ(svc.get("/bookings", ada.token).json()["total"], 0);
  EXPECT_EQ(svc.get("/clients", ada.token).json()["total"], 0);  // a refused booking leaves no client behind
  EXPECT_EQ(svc.get("/bookings").status, 401);
  EXPECT_EQ(svc.json_request("POST", "/bookings", {{"title", "x"}}).status, 401);
}

TEST(RecordsLifecycleTest, RecordsAndTheirGalleriesSurviveARestart) {
  // The folder is declared before both services, so it is destroyed after them and is still there
  // when the second one starts.
  TempDir dir;
  // These values are declared outside the inner block because they have to outlive the first
  // service. They are the expected values for the second.
  std::string client, booking, gallery, pin, code;
  {
    // The inner block ends the first service before the second opens the same folder, so whatever
    // the second finds must have been stored there.
    TestService svc(dir.path());
    Session ada = svc.account("Ada", "ada@studio.test");
    StudioRecords records(svc);
    client = records.client(ada.token, "Ngozi", "ngozi@example.com");
    booking = records.booking(ada.token, "Wedding", client);
    gallery = records.collection(ada.token, booking, "Ceremony");
    std::string file = records.file(gallery, "a.jpg");
    // The client's pick and submission go straight to the store, without HTTP. After the restart
    // they account for the selected count of 1 and the status "ready".
    records.store().set_pick(gallery, file, "ngozi@example.com", true);
    records.store().submit_selection(gallery, "ngozi@example.com");
    svc.json_request("PATCH", "/selections/" + gallery + "/design", {{"color_theme", "lavender-dreams"}},
                     ada.token);
    // The studio doesn't choose the PIN. Switching the requirement on returns one, and it is kept
    // here for comparison after the restart.
    pin = svc.json_request("PATCH", "/bookings/" + booking + "/gallery-settings",
                           {{"requireDownloadPin", true}}, ada.token)
              .json()["downloadPin"];
    code = svc.get("/bookings/" + booking, ada.token).json()["booking"]["bookingCode"];
  }
  TestService again(dir.path());
  // The session is filled from the sign-in answer by hand. Only the token is set, because the
  // requests below need nothing else from it.
  Session ada{
      again.json_request("POST", "/__test/sign-in", {{"email", "ada@studio.test"}}).json()["token"], {}, {}};
  EXPECT_EQ(again.get("/clients/" + client, ada.token).json()["client"]["email"], "ngozi@example.com");
  EXPECT_EQ(again.get("/bookings/" + booking, ada.token).json()["booking"]["bookingCode"], code);
  Json d = again.get("/selections/" + gallery, ada.token).json();
  EXPECT_EQ(d["color_theme"], "lavender-dreams");
  EXPECT_EQ(d["selected_count"], 1);
  EXPECT_EQ(d["selection_by_email"][0]["selected_file_names"], Json({"a.jpg"}));
  EXPECT_EQ(d["selection_status"], "ready");
  EXPECT_EQ(again.get("/bookings/" + booking + "/gallery-settings", ada.token).json()["downloadPin"], pin);
  StudioRecords records(again);
  // Besides being shown in the settings, the PIN must still be accepted by the store, and the old
  // code must still lead to the same booking.
  EXPECT_TRUE(records.store().check_pin(booking, pin));
  EXPECT_EQ(records.store().booking_by_code(code)->id, booking);
}

TEST(RecordsLifecycleTest, DemoStudioHasClientsBookingsAndGalleriesInEveryStage) {
  TestService svc(std::nullopt, true);
  // The demo account signs in without the test creating it first, so its records were already
  // there when the service started.
  Json session = svc.json_request("POST", "/__test/sign-in", {{"email", "demo@pelgo.local"}}).json();
  std::string token = session["token"];
  EXPECT_EQ(svc.get("/clients", token).json()["total"], 3);
  EXPECT_EQ(svc.get("/bookings", token).json()["total"], 3);

  Json list = svc.get("/selections", token).json();
  ASSERT_EQ(list["total"], 3);
  std::set<std::string> statuses;
  for (const Json& group : list["items"]) {
    // Each booking group must hold exactly one gallery, so reading element 0 covers everything in
    // the list.
    ASSERT_EQ(group["events"].size(), 1u);
    const Json& e = group["events"][0];
    statuses.insert(e["status"]);
    EXPECT_GT(e["total_photos"].get<int>(), 0);
    Json d = svc.get("/selections/" + e["id"].get<std::string>(), token).json();
    // Every file is a stored photo the image host serves.
    for (const Json& f : d["files"]) {
      // The file's storage key is placed behind the resizing options in the path, so this asks for
      // a scaled photo. The request carries no token.
      auto photo =
          svc.get("/cdn-cgi/image/width=300,quality=80,format=auto/" + f["storage_key"].get<std::string>());
      EXPECT_EQ(photo.status, 200) << f["storage_key"];
    }
    if (e["status"] == "ready") {
      EXPECT_EQ(d["selected_count"], 3);
    }
    // A delivered gallery needs all three together: edited files, a published booking and a
    // required download PIN, which is read from the booking's settings and not from the gallery.
    if (e["status"] == "delivered") {
      EXPECT_GT(d["edited_files"].size(), 0u);
      EXPECT_EQ(d["is_published"], true);
      EXPECT_EQ(svc.get("/bookings/" + d["booking_id"].get<std::string>() + "/gallery-settings", token)
                    .json()["requireDownloadPin"],
                true);
    }
  }
  // This also guards the two conditional blocks above. Without a "ready" or a "delivered" gallery
  // their checks would be skipped unnoticed, and the comparison of the whole set would fail
  // instead.
  EXPECT_EQ(statuses, (std::set<std::string>{"new", "ready", "delivered"}));
}

}  // namespace
}  // namespace pelgo::service::testing
