// The client's booking page and checkout on the gallery site: the invoice with "View & pay",
// simulated card payments that settle installments, fill buckets and reach the studio live,
// bank transfers the studio confirms, and every refused payment changing nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/sse_reader.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// What a payment test needs to act on both sides: owner.token and booking_id for the studio's
// routes, code for the client's public /b/ addresses.
struct Shop {
  Session owner;
  std::string booking_id, code, bucket_id;
};

// A booking of 100,000 in three installments for a client named with markup, and a bucket
// taking 20 % of every payment.
Shop shop(TestService& svc, const std::string& email) {
  Shop s{svc.account("Owner", email)};
  // The percentages add up to 100, so on 100,000 the installments are 33,330, 33,330 and 33,340.
  // The amounts expected in the tests follow from these numbers.
  auto booking = svc.json_request(
      "POST", "/bookings",
      {{"title", "Obi wedding"},
       {"client", {{"name", "Ada <b>Obi</b>"}, {"email", "ada@example.com"}}},
       {"amounts", {{"clientTotal", 100000}}},
       {"paymentSchedule",
        {{{"label", "Deposit"}, {"percent", 33.33}}, {{"label", "Second"}, {"percent", 33.33}}, {{"label", "Final"}, {"percent", 33.34}}}}},
      s.owner.token);
  EXPECT_EQ(booking.status, 201) << booking.body;
  s.booking_id = booking.json()["booking"]["_id"];
  s.code = booking.json()["booking"]["bookingCode"];
  // The bucket is created before the rule because the rule refers to it by id.
  auto bucket = svc.json_request("POST", "/money/allocation-buckets", {{"name", "Tax"}, {"color", "#6A9C89"}}, s.owner.token);
  s.bucket_id = bucket.json()["id"];
  // The rule's value is a fraction, not a percentage: 0.2 moves 6,666 out of a payment of 33,330.
  EXPECT_EQ(svc.json_request("POST", "/money/allocation-rules",
                             {{"bucket_id", s.bucket_id}, {"amount_type", "percentage"}, {"trigger", "every_payment"},
                              {"value", 0.2}, {"active", true}},
                             s.owner.token).status,
            201);
  return s;
}

// A card the checkout accepts. The expiry has to lie in the future, or every test that expects a
// successful payment gets 402 instead.
const Json kCard = {{"number", "4242 4242 4242 4242"}, {"expiry", "12/39"}, {"cvc", "123"}};

// No token is sent: the code in the path is all that ties the client to a booking.
Reply pay(TestService& svc, const std::string& code, Json body) { return svc.json_request("POST", "/b/" + code + "/pay", body); }

// The booking address serves both a web page and JSON, and the Accept header decides which; json
// selects the second.
Reply page(TestService& svc, const std::string& path, bool json = false) {
  return svc.request("GET", path, {}, {}, "application/json", {{"Accept", json ? "application/json" : "text/html"}});
}

// Reads the total through the studio's own booking route rather than the payment reply, so it
// checks what was recorded.
double paid(TestService& svc, const Shop& s) {
  return svc.get("/bookings/" + s.booking_id, s.owner.token).json()["booking"]["amountPaid"];
}

TEST(ClientPaymentsTest, TheInvoiceOpensOnlyOnceSharedAndShowsWhatIsDueNow) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  // Before sharing, the three client calls are refused in different ways: 404 for the checkout
  // page, 403 for the booking page and 409 for a payment with a good card.
  EXPECT_EQ(page(svc, "/b/" + s.code + "/pay").status, 404);
  EXPECT_EQ(page(svc, "/b/" + s.code).status, 403);
  EXPECT_EQ(pay(svc, s.code, {{"method", "card"}, {"card", kCard}}).status, 409);

  ASSERT_EQ(svc.request("POST", "/bookings/" + s.booking_id + "/share-invoice", "", s.owner.token).status, 200);
  Reply booking_page = page(svc, "/b/" + s.code);
  ASSERT_EQ(booking_page.status, 200) << booking_page.body;
  EXPECT_NE(booking_page.body.find("View &amp; pay"), std::string::npos);
  EXPECT_NE(booking_page.body.find("Deposit due"), std::string::npos);
  Reply checkout = page(svc, "/b/" + s.code + "/pay");
  ASSERT_EQ(checkout.status, 200);
  // The client's name holds markup, so the page must contain its escaped form; the next check
  // makes sure the raw tag is not there as well.
  EXPECT_NE(checkout.body.find("Ada &lt;b&gt;Obi&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(checkout.body.find("<b>Obi"), std::string::npos);
  EXPECT_NE(checkout.body.find("no money moves"), std::string::npos);
  // Only the start of the directive is compared, since the nonce after it is not known to the
  // test.
  EXPECT_NE(checkout.header("Content-Security-Policy").find("script-src 'nonce-"), std::string::npos);

  Json invoice = page(svc, "/b/" + s.code, true).json()["booking"]["invoice"];
  EXPECT_EQ(invoice["dueLabel"], "Deposit");
  // 33.33 % of 100,000 is 33,330. With nothing paid yet, the first installment is the one due.
  EXPECT_EQ(invoice["dueNow"], 33330.0);
  EXPECT_EQ(invoice["schedule"][2]["amount"], 33340.0);  // the last row takes the remainder
}

TEST(ClientPaymentsTest, ACardPaymentSettlesTheInstallmentFillsTheBucketAndReachesTheStudioLive) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  ASSERT_EQ(svc.request("POST", "/bookings/" + s.booking_id + "/share-invoice", "", s.owner.token).status, 200);
  // The stream has to be open before the payment is made, because the test expects the event to
  // arrive live.
  SseReader live(svc.server().port(), s.owner.token);
  // The stream says it is connected just before it subscribes; give it that moment.
  ASSERT_TRUE(live.wait_for(": connected")) << live.text();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // No amount is given, so the charge is whatever is due now, here the deposit of 33,330.
  Reply r = pay(svc, s.code, {{"method", "card"}, {"card", kCard}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["amount"], 33330.0);
  EXPECT_TRUE(live.wait_for("payment.received")) << live.text();
  EXPECT_EQ(paid(svc, s), 33330.0);

  Json invoice = page(svc, "/b/" + s.code, true).json()["booking"]["invoice"];
  EXPECT_EQ(invoice["schedule"][0]["settled"], true);
  // The second installment equals the first, so dueNow stays at 33,330 and only the label shows
  // that the invoice moved on.
  EXPECT_EQ(invoice["dueLabel"], "Second");
  EXPECT_EQ(invoice["dueNow"], 33330.0);
  Json buckets = svc.get("/money/allocation-buckets", s.owner.token).json()["buckets"];
  // 20 % of 33,330 is 6,666. The comparison allows for rounding because 0.2 has no exact binary
  // form.
  EXPECT_DOUBLE_EQ(buckets[0]["balance"].get<double>(), 6666);
  Json booking = svc.get("/bookings/" + s.booking_id, s.owner.token).json()["booking"];
  EXPECT_EQ(booking["status"], "active");

  // The rest in one go, then nothing is left to pay.
  ASSERT_EQ(pay(svc, s.code, {{"method", "card"}, {"card", kCard}, {"amount", 66670}}).status, 200);
  // The 66,670 covers the second installment of 33,330 and the last of 33,340 together, so one
  // payment may span several rows.
  EXPECT_EQ(paid(svc, s), 100000.0);
  EXPECT_EQ(pay(svc, s.code, {{"method", "card"}, {"card", kCard}}).status, 409);
}

TEST(ClientPaymentsTest, RefusedPaymentsChangeNothing) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  // This booking is never shared, which lets a good card meet 409 in the table below.
  Shop other = shop(svc, "other@example.com");
  ASSERT_EQ(svc.request("POST", "/bookings/" + s.booking_id + "/share-invoice", "", s.owner.token).status, 200);
  // Starts from the accepted card and overwrites only the given fields, so each case breaks one
  // thing; an empty object leaves the card valid.
  auto card = [](Json fields) {
    Json c = kCard;
    c.update(fields);
    return Json{{"method", "card"}, {"card", c}};
  };
  // The amount is a Json value so that a string such as "33330" can be sent as well as a number.
  auto with_amount = [](const Json& amount) { return Json{{"method", "card"}, {"card", kCard}, {"amount", amount}}; };
  // The statuses separate the reasons: 400 for a bad amount or method, 402 for a refused card, 409
  // for an unshared booking and 404 for a code that leads nowhere. The amount cases use the shared
  // booking and a good card, so only the amount can be at fault; 100000.01 is just above the full
  // total.
  const std::vector<std::tuple<std::string, std::string, Json, int>> cases = {
      {"non-numeric amount", s.code, with_amount("33330"), 400},
      {"negative amount", s.code, with_amount(-5), 400},
      {"zero amount", s.code, with_amount(0), 400},
      {"more than is owed", s.code, with_amount(100000.01), 400},
      {"an unknown method", s.code, {{"method", "bitcoin"}}, 400},
      {"no method", s.code, Json::object(), 400},
      {"a number failing the check digit", s.code, card({{"number", "4242 4242 4242 4241"}}), 402},
      {"letters in the number", s.code, card({{"number", "4242-abcd"}}), 402},
      {"an expired card", s.code, card({{"expiry", "01/20"}}), 402},
      {"a short security code", s.code, card({{"cvc", "1"}}), 402},
      {"the declined test card", s.code, card({{"number", "4000 0000 0000 0002"}}), 402},
      {"another studio's unshared booking", other.code, card(Json::object()), 409},
      {"an unknown code", "zzzzzzzzzzzz", card(Json::object()), 404},
      {"a malformed code", "a%2F..", card(Json::object()), 404},
  };
  for (const auto& [what, code, body, status] : cases) EXPECT_EQ(pay(svc, code, body).status, status) << what;
  // The checkout takes JSON only; a form body is turned away by its content type.
  EXPECT_EQ(svc.request("POST", "/b/" + s.code + "/pay", "method=card", {}, "application/x-www-form-urlencoded").status, 415);
  EXPECT_EQ(paid(svc, s), 0.0);
  EXPECT_EQ(paid(svc, other), 0.0);
  // The rule takes a share of every payment, so an empty bucket also shows that no refused payment
  // reached the allocation step.
  EXPECT_EQ(svc.get("/money/allocation-buckets", s.owner.token).json()["buckets"][0]["balance"], 0.0);
}

TEST(ClientPaymentsTest, ABankTransferIsReportedToTheStudioWhichConfirmsIt) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  ASSERT_EQ(svc.request("POST", "/bookings/" + s.booking_id + "/share-invoice", "", s.owner.token).status, 200);
  Reply r = pay(svc, s.code, {{"method", "bank_transfer"}, {"reference", "GTB 0042"}});
  // 202 rather than 200: the transfer is only reported, and the paid total stays at zero until the
  // studio records it.
  ASSERT_EQ(r.status, 202) << r.body;
  EXPECT_EQ(r.json()["status"], "awaiting_confirmation");
  EXPECT_EQ(paid(svc, s), 0.0);
  Json notes = svc.get("/notifications", s.owner.token).json();
  // Searching the whole dump keeps the check independent of the notification's position and of the
  // field that holds the reference.
  EXPECT_NE(notes.dump().find("payment.transfer_reported"), std::string::npos) << notes.dump();
  EXPECT_NE(notes.dump().find("GTB 0042"), std::string::npos);
  // A reference of 101 characters is too long and is refused with 400.
  EXPECT_EQ(pay(svc, s.code, {{"method", "bank_transfer"}, {"reference", std::string(101, 'x')}}).status, 400);

  // The studio marks it received when the money arrives.
  auto confirmed = svc.json_request("POST", "/bookings/" + s.booking_id + "/record-payment",
                                    {{"type", "deposit"}, {"amount", 33330}, {"method", "bank_transfer"}}, s.owner.token);
  ASSERT_EQ(confirmed.status, 200) << confirmed.body;
  // The total moves from 0 to 33,330 only through the studio's own call, not through the client's
  // report.
  EXPECT_EQ(paid(svc, s), 33330.0);
}

}  // namespace
}  // namespace pelgo::service::testing
