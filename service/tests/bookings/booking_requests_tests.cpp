// Bookings clients make themselves, approved or declined by the studio from the notification centre.
#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Fixture with two signed-in accounts: owner's e-mail is the one request_booking sends, so
// requests land in that studio, while other is a stranger holding a valid token. GoogleTest builds
// a new fixture for each test, so no booking carries over.
class BookingRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = svc.account("Ola", "ola@studio.test");
    other = svc.account("Eve", "eve@example.com");
  }
  std::string request_booking(const std::string& client = "Tolu") {
    // No token goes with this call; the studio is found by e-mail, so the address must match
    // owner's in SetUp.
    auto r = svc.json_request("POST", "/__test/booking-requests",
                              {{"email", "ola@studio.test"}, {"clientName", client}, {"date", "2026-12-24"}});
    EXPECT_EQ(r.status, 201) << r.body;
    return r.json()["id"];
  }
  Reply decide(const std::string& id, const std::string& verb, const std::string& token) {
    // An empty token makes this an unauthenticated call, which the service answers with 401.
    return svc.request("POST", "/bookings/" + id + "/" + verb, {}, token);
  }

  TestService svc;
  Session owner, other;
};

TEST_F(BookingRequestsTest, ARequestRaisesAnActionableNotification) {
  std::string id = request_booking();
  Json n = svc.get("/notifications", owner.token).json()["notifications"][0];
  EXPECT_EQ(n["type"], "booking.requested");
  EXPECT_EQ(n["bookingId"], id);
  EXPECT_EQ(n["actions"], Json({"approve", "decline"}));
  EXPECT_EQ(n["body"], "Tolu asked to book 2026-12-24.");
}

TEST_F(BookingRequestsTest, ApproveOrDeclineOnceEach) {
  // Two requests, because a decision is final: a takes the approval and b the decline.
  std::string a = request_booking(), b = request_booking("Kemi");
  Json waiting = svc.get("/bookings/" + a, owner.token).json()["booking"];
  EXPECT_EQ(waiting["status"], "pending_studio_approval");
  EXPECT_EQ(waiting["clientName"], "Tolu");
  EXPECT_EQ(waiting["eventDate"], "2026-12-24");
  auto approved = decide(a, "approve", owner.token);
  ASSERT_EQ(approved.status, 200) << approved.body;
  EXPECT_EQ(approved.json()["booking"]["status"], "active");
  auto declined = decide(b, "decline", owner.token);
  ASSERT_EQ(declined.status, 200);
  EXPECT_EQ(declined.json()["booking"]["status"], "declined");

  // Booking a is active by now, so even the opposite verb meets 409.
  auto again = decide(a, "decline", owner.token);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.json()["error"], "This booking is no longer waiting for approval");
  // A declined booking cannot be moved back into the pipeline.
  EXPECT_EQ(
      svc.json_request("PATCH", "/bookings/" + b + "/status", {{"group", "upcoming"}}, owner.token).status,
      409);
}

TEST_F(BookingRequestsTest, OnlyTheStudioOwnerDecides) {
  std::string id = request_booking();
  for (const char* verb : {"approve", "decline"}) {
    // A stranger gets the same 404 as a malformed id, so the answer does not show that the booking
    // exists.
    EXPECT_EQ(decide(id, verb, other.token).status, 404) << verb;
    EXPECT_EQ(decide(id, verb, "").status, 401) << verb;
    EXPECT_EQ(decide("not-an-id", verb, owner.token).status, 404) << verb;
  }
  // Had a refused call above decided the request, this approval would answer 409 instead of 200.
  EXPECT_EQ(decide(id, "approve", owner.token).status, 200);
  EXPECT_EQ(
      svc.json_request("POST", "/__test/booking-requests", {{"email", "ola@studio.test"}, {"clientName", ""}})
          .status,
      400);
}

}  // namespace
}  // namespace pelgo::service::testing
