// What a booking sells and how it is paid, edits with the pricing lock, clashes with other
// bookings and blocked days, the month schedule and extra-deliverable invoices, against a
// real service on loopback.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

struct Studio {
  Session owner;
  std::string wedding, engagement, drone;  // two packages and an add-on
};

std::string id_in(const Reply& r, const char* key) {
  EXPECT_EQ(r.status, 201) << r.body;
  return r.json()[key]["_id"];
}

Studio studio(TestService& svc, const std::string& email) {
  Studio s{svc.account("Owner", email)};
  s.wedding = id_in(
      svc.json_request("POST", "/services", {{"name", "Wedding"}, {"basePrice", 300000}}, s.owner.token),
      "service");
  s.engagement = id_in(
      svc.json_request("POST", "/services", {{"name", "Engagement"}, {"basePrice", 50000}}, s.owner.token),
      "service");
  s.drone = id_in(svc.json_request("POST", "/add-ons", {{"name", "Drone"}, {"price", 20000}}, s.owner.token),
                  "addOn");
  return s;
}

// The booking form's request for two packages (one twice), a 10 % discount, 7.5 % VAT and three installments.
Json priced_request(const Studio& s) {
  return {
      {"title", "Ade wedding"},
      {"client", {{"name", "Ade Bello"}, {"email", "ade@example.com"}}},
      {"eventDate", "2026-06-10"},
      {"services", {{{"id", s.wedding}}, {{"id", s.engagement}}}},
      {"serviceQuantities",
       {{{"serviceId", s.wedding}, {"quantity", 1}}, {{"serviceId", s.engagement}, {"quantity", 2}}}},
      {"discountPercent", 10},
      {"vatRate", 7.5},
      {"taxLabel", "VAT"},
      {"depositPercent", 30},
      {"paymentSchedule",
       {{{"label", "Installment 1"}, {"percent", 33.33}, {"dueOn", "fixed_date"}},
        {{"label", "Installment 2"}, {"percent", 33.33}, {"dueOn", "fixed_date"}, {"dueDate", "2026-05-01"}},
        {{"label", "Installment 3"}, {"percent", 33.34}, {"dueOn", "event_date"}}}},
      {"amounts", {{"clientTotal", 387000}, {"depositAmount", 116100}, {"discountAmount", 40000}}}};
}

TEST(BookingPricingTest, ABookingKeepsWhatItSoldAndComputesItsTotals) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  auto created = svc.json_request("POST", "/bookings", priced_request(s), s.owner.token);
  ASSERT_EQ(created.status, 201) << created.body;
  Json b = created.json()["booking"];
  EXPECT_EQ(b["totalAmount"], 387000.0);
  EXPECT_EQ(b["vatAmount"], 27000.0);
  EXPECT_EQ(b["discountAmount"], 40000.0);
  EXPECT_EQ(b["discountPercent"], 10.0);
  EXPECT_EQ(b["depositAmount"], 116100.0);
  EXPECT_EQ(b["taxLabel"], "VAT");
  EXPECT_EQ(b["status"], "pending");
  ASSERT_EQ(b["serviceIds"].size(), 2u);
  EXPECT_EQ(b["serviceIds"][1]["name"], "Engagement");
  EXPECT_EQ(b["serviceQuantities"][1]["quantity"], 2.0);
  ASSERT_EQ(b["paymentSchedule"].size(), 3u);
  EXPECT_EQ(b["paymentSchedule"][2]["dueOn"], "event_date");
  EXPECT_EQ(b["paymentSchedule"][1]["dueDate"], "2026-05-01");

  // A later price change in the catalogue leaves the sold line as it was.
  ASSERT_EQ(svc.json_request("PATCH", "/services/" + s.wedding, {{"basePrice", 1}}, s.owner.token).status,
            200);
  Json again = svc.get("/bookings/" + b["_id"].get<std::string>(), s.owner.token).json()["booking"];
  EXPECT_EQ(again["serviceIds"][0]["basePrice"], 300000.0);
}

TEST(BookingPricingTest, BadPricingIsRefusedAndNothingIsStored) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  Studio other = studio(svc, "other@example.com");
  const std::vector<std::pair<std::string, Json>> cases = {
      {"negative discount", {{"discountPercent", -5}}},
      {"discount over 100 %", {{"discountPercent", 120}}},
      {"non-numeric VAT", {{"vatRate", "7.5"}}},
      {"negative location fee", {{"locationFee", -1}}},
      {"non-numeric total", {{"amounts", {{"clientTotal", "lots"}}}}},
      {"zero quantity", {{"serviceQuantities", {{{"serviceId", s.wedding}, {"quantity", 0}}}}}},
      {"half a package", {{"serviceQuantities", {{{"serviceId", s.wedding}, {"quantity", 1.5}}}}}},
      {"another studio's package", {{"services", {{{"id", other.wedding}}}}}},
      {"another studio's add-on", {{"addOns", {{{"id", other.drone}}}}}},
      {"shares of 99.4 %",
       {{"paymentSchedule", {{{"label", "A"}, {"percent", 49.7}}, {{"label", "B"}, {"percent", 49.7}}}}}},
      {"a nameless installment", {{"paymentSchedule", {{{"label", " "}, {"percent", 100}}}}}},
      {"an unknown due rule",
       {{"paymentSchedule", {{{"label", "A"}, {"percent", 100}, {"dueOn", "someday"}}}}}},
  };
  for (const auto& [what, change] : cases) {
    Json body = priced_request(s);
    body.update(change);
    auto r = svc.json_request("POST", "/bookings", body, s.owner.token);
    EXPECT_TRUE(r.status == 400 || r.status == 404) << what << ": " << r.status << " " << r.body;
  }
  auto shares = svc.json_request(
      "POST", "/bookings",
      {{"title", "x"},
       {"paymentSchedule", {{{"label", "A"}, {"percent", 49.7}}, {{"label", "B"}, {"percent", 49.7}}}}},
      s.owner.token);
  EXPECT_EQ(shares.json()["error"], "Shares must add up to 100% — they currently total 99.4%.");
  EXPECT_EQ(svc.get("/bookings", s.owner.token).json()["total"], 0);
  // Shares within half a percent of 100 are taken.
  auto near = svc.json_request(
      "POST", "/bookings",
      {{"title", "y"},
       {"paymentSchedule", {{{"label", "A"}, {"percent", 50}}, {{"label", "B"}, {"percent", 49.6}}}}},
      s.owner.token);
  EXPECT_EQ(near.status, 201) << near.body;
}

TEST(BookingPricingTest, EditsRepriceUntilTheInvoiceIsSharedThenPricingLocks) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  const std::string id =
      svc.json_request("POST", "/bookings", priced_request(s), s.owner.token).json()["booking"]["_id"];
  auto edit = svc.json_request("PATCH", "/bookings/" + id,
                               {{"title", "Ade & Tola wedding"},
                                {"eventLocation", "Lagos"},
                                {"services", {{{"id", s.wedding}}}},
                                {"addOns", {{{"id", s.drone}}}},
                                {"discountPercent", 0},
                                {"discountAmount", 0},
                                {"vatRate", 0}},
                               s.owner.token);
  ASSERT_EQ(edit.status, 200) << edit.body;
  Json b = edit.json()["booking"];
  EXPECT_EQ(b["title"], "Ade & Tola wedding");
  EXPECT_EQ(b["eventLocation"], "Lagos");
  EXPECT_EQ(b["totalAmount"], 320000.0);
  EXPECT_EQ(b["addOnIds"][0]["name"], "Drone");

  for (const auto& [what, body] :
       std::vector<std::pair<std::string, Json>>{{"negative hours", {{"eventHours", -2}}},
                                                 {"text hours", {{"eventHours", "two"}}},
                                                 {"a bad date", {{"eventDate", "2026-02-30"}}},
                                                 {"a bad time", {{"eventTime", "25:00"}}}})
    EXPECT_EQ(svc.json_request("PATCH", "/bookings/" + id, body, s.owner.token).status, 400) << what;

  ASSERT_EQ(svc.request("POST", "/bookings/" + id + "/share-invoice", "", s.owner.token).status, 200);
  auto locked = svc.json_request("PATCH", "/bookings/" + id, {{"vatRate", 5}}, s.owner.token);
  EXPECT_EQ(locked.status, 409) << locked.body;
  EXPECT_EQ(
      svc.json_request("PATCH", "/bookings/" + id, {{"customNote", "See you there"}}, s.owner.token).status,
      200);

  // Another studio's booking is not found, whatever the body.
  Session stranger = svc.account("Stranger", "stranger@example.com");
  EXPECT_EQ(svc.json_request("PATCH", "/bookings/" + id, {{"title", "mine"}}, stranger.token).status, 404);
  EXPECT_EQ(svc.json_request("PATCH", "/bookings/not-an-id", {{"title", "mine"}}, s.owner.token).status, 404);
}

TEST(BookingScheduleTest, ClashesAndBlockedDaysAreRefusedUnlessAllowedAndTheMonthListsEachDay) {
  TestService svc;
  Session me = svc.account("Owner", "owner@example.com");
  auto book = [&](const Json& body) { return svc.json_request("POST", "/bookings", body, me.token); };
  ASSERT_EQ(book({{"title", "Morning"},
                  {"calendarId", "studio-a"},
                  {"eventDate", "2026-07-04"},
                  {"eventTime", "10:00"},
                  {"eventEndTime", "12:00"}})
                .status,
            201);
  ASSERT_EQ(book({{"title", "Retreat"},
                  {"calendarId", "studio-a"},
                  {"eventDate", "2026-07-03"},
                  {"eventEndDate", "2026-07-05"},
                  {"isAllDay", true},
                  {"allowConflict", true}})
                .status,
            201);
  ASSERT_EQ(book({{"title", "Elsewhere"},
                  {"calendarId", "studio-b"},
                  {"eventDate", "2026-07-04"},
                  {"isAllDay", true}})
                .status,
            201);
  // Clear of the morning, but the retreat takes the whole day.
  EXPECT_EQ(book({{"title", "Later"},
                  {"calendarId", "studio-a"},
                  {"eventDate", "2026-07-04"},
                  {"eventTime", "15:00"}})
                .status,
            409);

  auto check = svc.json_request(
      "POST", "/bookings/check-conflicts",
      {{"calendarId", "studio-a"}, {"eventDate", "2026-07-04"}, {"eventTime", "11:00"}}, me.token);
  ASSERT_EQ(check.status, 200) << check.body;
  EXPECT_EQ(check.json()["conflicts"].size(), 2u);
  auto clash = book(
      {{"title", "Noon"}, {"calendarId", "studio-a"}, {"eventDate", "2026-07-04"}, {"eventTime", "11:00"}});
  EXPECT_EQ(clash.status, 409);
  EXPECT_EQ(clash.json()["error"],
            "This time conflicts with Retreat all day & Morning at 10:00 on this calendar.");
  EXPECT_EQ(book({{"title", "Noon"},
                  {"calendarId", "studio-a"},
                  {"eventDate", "2026-07-04"},
                  {"eventTime", "11:00"},
                  {"allowConflict", true}})
                .status,
            201);

  Json blocked = {{"dateOverrides", {{{"date", "2026-07-20"}, {"type", "blocked"}}}}};
  ASSERT_EQ(svc.json_request("PUT", "/scheduling/availability", blocked, me.token).status, 200);
  auto day = book({{"title", "Blocked"}, {"calendarId", "studio-b"}, {"eventDate", "2026-07-20"}});
  EXPECT_EQ(day.status, 409);
  EXPECT_EQ(day.json()["error"], "This date is unavailable.");
  EXPECT_EQ(svc.json_request("PUT", "/scheduling/availability",
                             {{"dateOverrides", {{{"date", "2026-07-40"}, {"type", "blocked"}}}}}, me.token)
                .status,
            400);
  EXPECT_EQ(
      svc.json_request("PUT", "/scheduling/availability",
                       {{"weeklyRules", {{{"dayOfWeek", 1}, {"startTime", "17:00"}, {"endTime", "09:00"}}}}},
                       me.token)
          .status,
      400);

  ASSERT_EQ(book({{"title", "Someday"}}).status, 201);
  Json month = svc.get("/bookings/calendar?month=2026-07", me.token).json();
  EXPECT_EQ(month["days"]["2026-07-03"].size(), 1u);
  EXPECT_EQ(month["days"]["2026-07-04"].size(), 4u);
  EXPECT_EQ(month["days"]["2026-07-05"][0]["title"], "Retreat");
  EXPECT_EQ(month["unscheduled"][0]["title"], "Someday");
  EXPECT_EQ(svc.get("/bookings/calendar?month=2026-13", me.token).status, 400);
  // Another studio sees none of it.
  Session other = svc.account("Other", "other@example.com");
  EXPECT_TRUE(svc.get("/bookings/calendar?month=2026-07", other.token).json()["days"].empty());
}

TEST(BookingStatusTest, GroupsPickTheStatusAndACancelledBookingIsRestoredByAMove) {
  TestService svc;
  Session me = svc.account("Owner", "owner@example.com");
  const std::string id =
      svc.json_request("POST", "/bookings", {{"title", "x"}, {"amounts", {{"clientTotal", 5000}}}}, me.token)
          .json()["booking"]["_id"];
  auto move = [&](const Json& group) {
    return svc.json_request("PATCH", "/bookings/" + id + "/status", {{"group", group}}, me.token);
  };
  EXPECT_EQ(move("in_progress").json()["status"], "in_selection");
  EXPECT_EQ(move("upcoming").json()["status"], "pending");  // still waiting for its money
  for (const Json& bad : {Json("cancelled"), Json("done"), Json(3)}) EXPECT_EQ(move(bad).status, 400) << bad;
  ASSERT_EQ(svc.request("POST", "/bookings/" + id + "/cancel", "", me.token).json()["booking"]["status"],
            "cancelled");
  EXPECT_EQ(svc.request("POST", "/bookings/" + id + "/cancel", "", me.token).status, 409);
  EXPECT_EQ(svc.get("/bookings?group=cancelled", me.token).json()["total"], 1);
  EXPECT_EQ(move("delivered").json()["booking"]["status"], "delivered");
  Session other = svc.account("Other", "other@example.com");
  EXPECT_EQ(svc.request("POST", "/bookings/" + id + "/cancel", "", other.token).status, 404);
  EXPECT_EQ(
      svc.json_request("PATCH", "/bookings/" + id + "/status", {{"group", "upcoming"}}, other.token).status,
      404);
}

TEST(ExtraInvoiceTest, InvoicesForExtrasAreCheckedPaidOnceAndScopedToTheBooking) {
  TestService svc;
  Session me = svc.account("Owner", "owner@example.com");
  const std::string id =
      svc.json_request("POST", "/bookings", {{"title", "x"}}, me.token).json()["booking"]["_id"];
  const std::string base = "/bookings/" + id + "/extra-deliverable-invoices";
  for (const Json& price : {Json(-1), Json("10"), Json(nullptr)})
    EXPECT_EQ(svc.json_request("POST", base, {{"price", price}}, me.token).status, 400) << price;
  auto made = svc.json_request("POST", base, {{"price", 15000}, {"label", "Album prints"}}, me.token);
  ASSERT_EQ(made.status, 201) << made.body;
  const std::string invoice = base + "/" + made.json()["invoice"]["id"].get<std::string>();
  EXPECT_EQ(svc.json_request("POST", invoice + "/record-payment", {{"method", "cheque"}}, me.token).status,
            400);
  EXPECT_EQ(svc.json_request("POST", invoice + "/record-payment", {{"method", "cash"}}, me.token)
                .json()["invoice"]["paid"],
            true);
  EXPECT_EQ(svc.json_request("POST", invoice + "/record-payment", {{"method", "cash"}}, me.token).status,
            409);
  EXPECT_EQ(svc.get("/bookings/" + id, me.token).json()["booking"]["extraDeliverableInvoices"][0]["label"],
            "Album prints");

  Session other = svc.account("Other", "other@example.com");
  EXPECT_EQ(svc.json_request("PATCH", invoice, {{"label", "mine"}}, other.token).status, 404);
  EXPECT_EQ(svc.request("DELETE", invoice, "", other.token).status, 404);
  EXPECT_EQ(svc.request("DELETE", invoice, "", me.token).status, 204);
}

}  // namespace
}  // namespace pelgo::service::testing
