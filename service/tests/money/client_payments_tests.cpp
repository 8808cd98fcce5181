// The client's booking page and checkout on the gallery site: the invoice with "View & pay",
// simulated card payments that settle installments, fill buckets and reach the studio live,
// bank transfers the studio confirms, and every refused payment changing nothing; the same for
// an extra-deliverables invoice opened from its own link.
#include <gtest/gtest.h>

#include <chrono>

#include "support/sse_reader.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

struct Shop {
  Session owner;
  std::string booking_id, code, bucket_id;
};

// A booking of 100,000 in three installments for a client named with markup, and a bucket
// taking 20 % of every payment.
Shop shop(TestService& svc, const std::string& email) {
  Shop s{svc.account("Owner", email)};
  auto booking = svc.json_request("POST", "/bookings",
                                  {{"title", "Obi wedding"},
                                   {"client", {{"name", "Ada <b>Obi</b>"}, {"email", "ada@example.com"}}},
                                   {"amounts", {{"clientTotal", 100000}}},
                                   {"paymentSchedule",
                                    {{{"label", "Deposit"}, {"percent", 33.33}},
                                     {{"label", "Second"}, {"percent", 33.33}},
                                     {{"label", "Final"}, {"percent", 33.34}}}}},
                                  s.owner.token);
  EXPECT_EQ(booking.status, 201) << booking.body;
  s.booking_id = booking.json()["booking"]["_id"];
  s.code = booking.json()["booking"]["bookingCode"];
  auto bucket = svc.json_request("POST", "/money/allocation-buckets", {{"name", "Tax"}, {"color", "#6A9C89"}},
                                 s.owner.token);
  s.bucket_id = bucket.json()["id"];
  EXPECT_EQ(svc.json_request("POST", "/money/allocation-rules",
                             {{"bucket_id", s.bucket_id},
                              {"amount_type", "percentage"},
                              {"trigger", "every_payment"},
                              {"value", 0.2},
                              {"active", true}},
                             s.owner.token)
                .status,
            201);
  return s;
}

const Json kCard = {{"number", "4242 4242 4242 4242"}, {"expiry", "12/39"}, {"cvc", "123"}};

Reply pay(TestService& svc, const std::string& code, Json body) {
  return svc.json_request("POST", "/b/" + code + "/pay", body);
}

Reply page(TestService& svc, const std::string& path, bool json = false) {
  return svc.request("GET", path, {}, {}, "application/json",
                     {{"Accept", json ? "application/json" : "text/html"}});
}

double paid(TestService& svc, const Shop& s) {
  return svc.get("/bookings/" + s.booking_id, s.owner.token).json()["booking"]["amountPaid"];
}

TEST(ClientPaymentsTest, TheInvoiceOpensOnlyOnceSharedAndShowsWhatIsDueNow) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  EXPECT_EQ(page(svc, "/b/" + s.code + "/pay").status, 404);
  EXPECT_EQ(page(svc, "/b/" + s.code).status, 403);
  EXPECT_EQ(pay(svc, s.code, {{"method", "card"}, {"card", kCard}}).status, 409);

  ASSERT_EQ(svc.request("POST", "/bookings/" + s.booking_id + "/share-invoice", "", s.owner.token).status,
            200);
  Reply booking_page = page(svc, "/b/" + s.code);
  ASSERT_EQ(booking_page.status, 200) << booking_page.body;
  EXPECT_NE(booking_page.body.find("View &amp; pay"), std::string::npos);
  EXPECT_NE(booking_page.body.find("Deposit due"), std::string::npos);
  Reply checkout = page(svc, "/b/" + s.code + "/pay");
  ASSERT_EQ(checkout.status, 200);
  EXPECT_NE(checkout.body.find("Ada &lt;b&gt;Obi&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(checkout.body.find("<b>Obi"), std::string::npos);
  EXPECT_NE(checkout.body.find("no money moves"), std::string::npos);
  EXPECT_NE(checkout.header("Content-Security-Policy").find("script-src 'nonce-"), std::string::npos);

  Json invoice = page(svc, "/b/" + s.code, true).json()["booking"]["invoice"];
  EXPECT_EQ(invoice["dueLabel"], "Deposit");
  EXPECT_EQ(invoice["dueNow"], 33330.0);
  EXPECT_EQ(invoice["schedule"][2]["amount"], 33340.0);  // the last row takes the remainder
}

TEST(ClientPaymentsTest, ACardPaymentSettlesTheInstallmentFillsTheBucketAndReachesTheStudioLive) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  ASSERT_EQ(svc.request("POST", "/bookings/" + s.booking_id + "/share-invoice", "", s.owner.token).status,
            200);
  SseReader live(svc.server().port(), s.owner.token);
  ASSERT_TRUE(live.wait_for(": connected")) << live.text();

  Reply r = pay(svc, s.code, {{"method", "card"}, {"card", kCard}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["amount"], 33330.0);
  EXPECT_TRUE(live.wait_for("payment.received")) << live.text();
  EXPECT_EQ(paid(svc, s), 33330.0);

  Json invoice = page(svc, "/b/" + s.code, true).json()["booking"]["invoice"];
  EXPECT_EQ(invoice["schedule"][0]["settled"], true);
  EXPECT_EQ(invoice["dueLabel"], "Second");
  EXPECT_EQ(invoice["dueNow"], 33330.0);
  Json buckets = svc.get("/money/allocation-buckets", s.owner.token).json()["buckets"];
  EXPECT_DOUBLE_EQ(buckets[0]["balance"].get<double>(), 6666);
  Json booking = svc.get("/bookings/" + s.booking_id, s.owner.token).json()["booking"];
  EXPECT_EQ(booking["status"], "active");

  // The rest in one go, then nothing is left to pay.
  ASSERT_EQ(pay(svc, s.code, {{"method", "card"}, {"card", kCard}, {"amount", 66670}}).status, 200);
  EXPECT_EQ(paid(svc, s), 100000.0);
  EXPECT_EQ(pay(svc, s.code, {{"method", "card"}, {"card", kCard}}).status, 409);
}

TEST(ClientPaymentsTest, RefusedPaymentsChangeNothing) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  Shop other = shop(svc, "other@example.com");
  ASSERT_EQ(svc.request("POST", "/bookings/" + s.booking_id + "/share-invoice", "", s.owner.token).status,
            200);
  auto card = [](Json fields) {
    Json c = kCard;
    c.update(fields);
    return Json{{"method", "card"}, {"card", c}};
  };
  auto with_amount = [](const Json& amount) {
    return Json{{"method", "card"}, {"card", kCard}, {"amount", amount}};
  };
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
  EXPECT_EQ(
      svc.request("POST", "/b/" + s.code + "/pay", "method=card", {}, "application/x-www-form-urlencoded")
          .status,
      415);
  EXPECT_EQ(paid(svc, s), 0.0);
  EXPECT_EQ(paid(svc, other), 0.0);
  EXPECT_EQ(svc.get("/money/allocation-buckets", s.owner.token).json()["buckets"][0]["balance"], 0.0);
}

TEST(ClientPaymentsTest, ABankTransferIsReportedToTheStudioWhichConfirmsIt) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  ASSERT_EQ(svc.request("POST", "/bookings/" + s.booking_id + "/share-invoice", "", s.owner.token).status,
            200);
  Reply r = pay(svc, s.code, {{"method", "bank_transfer"}, {"reference", "GTB 0042"}});
  ASSERT_EQ(r.status, 202) << r.body;
  EXPECT_EQ(r.json()["status"], "awaiting_confirmation");
  EXPECT_EQ(paid(svc, s), 0.0);
  Json notes = svc.get("/notifications", s.owner.token).json();
  EXPECT_NE(notes.dump().find("payment.transfer_reported"), std::string::npos) << notes.dump();
  EXPECT_NE(notes.dump().find("GTB 0042"), std::string::npos);
  EXPECT_EQ(pay(svc, s.code, {{"method", "bank_transfer"}, {"reference", std::string(101, 'x')}}).status,
            400);

  // The studio marks it received when the money arrives.
  auto confirmed =
      svc.json_request("POST", "/bookings/" + s.booking_id + "/record-payment",
                       {{"type", "deposit"}, {"amount", 33330}, {"method", "bank_transfer"}}, s.owner.token);
  ASSERT_EQ(confirmed.status, 200) << confirmed.body;
  EXPECT_EQ(paid(svc, s), 33330.0);
}

// An extra-deliverables invoice of the shop's booking, as the studio reads it back.
std::string extra_invoice(TestService& svc, const Shop& s, const std::string& label, double price) {
  Reply r = svc.json_request("POST", "/bookings/" + s.booking_id + "/extra-deliverable-invoices",
                             {{"label", label}, {"price", price}}, s.owner.token);
  EXPECT_EQ(r.status, 201) << r.body;
  return r.json()["invoice"]["id"];
}

Json extra_row(TestService& svc, const Shop& s, const std::string& id) {
  const Json booking = svc.get("/bookings/" + s.booking_id, s.owner.token).json();
  for (const Json& i : booking["booking"]["extraDeliverableInvoices"])
    if (i["id"] == id) return i;
  return nullptr;
}

Reply pay_extra(TestService& svc, const std::string& code, const std::string& id, Json body) {
  return svc.json_request("POST", "/b/" + code + "/pay?invoice=" + id, body);
}

bool has(const Reply& r, const std::string& text) { return r.body.find(text) != std::string::npos; }

TEST(ClientPaymentsTest, AnExtraInvoiceLinkOpensTheBookingPageOnThatInvoice) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  Shop other = shop(svc, "other@example.com");
  const std::string raw = extra_invoice(svc, s, "Raw <i>files</i>", 15000);
  const std::string free = extra_invoice(svc, s, "Prints", 0);
  const std::string theirs = extra_invoice(svc, other, "Their secret album", 9000);
  // The extra files it delivers, in a collection the client can open once published.
  Reply gallery = svc.json_request("POST", "/bookings/" + s.booking_id + "/events",
                                   {{"title", "Ceremony & vows"}}, s.owner.token);
  ASSERT_EQ(gallery.status, 201) << gallery.body;
  const std::string gallery_id = gallery.json()["event"]["id"];
  ASSERT_EQ(svc.json_request("POST", "/__test/gallery-files",
                             {{"galleryId", gallery_id}, {"kind", "extra"}, {"photos", 2}})
                .status,
            201);

  // Neither the booking's invoice nor its gallery is shared yet: the link still opens the invoice.
  Reply card = page(svc, "/b/" + s.code + "?mode=extra&invoice=" + raw);
  ASSERT_EQ(card.status, 200) << card.body;
  EXPECT_TRUE(has(card, "Raw &lt;i&gt;files&lt;/i&gt;"));
  EXPECT_FALSE(has(card, "<i>files"));
  EXPECT_TRUE(has(card, "₦15,000"));
  EXPECT_TRUE(has(card, "href=\"/b/" + s.code + "/pay?invoice=" + raw + "\">View &amp; pay"));
  EXPECT_TRUE(has(card, "Ceremony &amp; vows · 2 files"));
  EXPECT_FALSE(has(card, "?mode=extra\""));                 // no gallery link while unpublished
  EXPECT_FALSE(has(card, "data-testid=\"invoice-card\""));  // the booking's own invoice is not shared
  ASSERT_EQ(svc.json_request("POST", "/bookings/" + s.booking_id + "/publish", Json::object(), s.owner.token)
                .status,
            200);
  EXPECT_TRUE(has(page(svc, "/b/" + s.code + "?invoice=" + raw),
                  "href=\"/b/" + s.code + "/events/" + gallery_id + "?mode=extra\""));

  Reply free_card = page(svc, "/b/" + s.code + "?invoice=" + free);
  EXPECT_TRUE(has(free_card, "Free"));
  EXPECT_TRUE(has(free_card, "nothing to pay"));
  EXPECT_FALSE(has(free_card, "View &amp; pay"));

  // A link naming no invoice of this booking shows the booking with a notice, never another booking's
  // invoice.
  for (const std::string& id :
       {theirs, std::string("0123456789abcdef01234567"), std::string("%3Cscript%3E"), std::string()}) {
    Reply r = page(svc, "/b/" + s.code + "?invoice=" + id);
    EXPECT_EQ(r.status, 200) << id;
    EXPECT_TRUE(has(r, "data-testid=\"invoice-notice\"")) << id;
    EXPECT_TRUE(has(r, "Obi wedding")) << id;
    EXPECT_FALSE(has(r, "secret album") || has(r, "9,000") || has(r, "<script>")) << id;
  }
  EXPECT_EQ(page(svc, "/b/zzzzzzzzzzzz?invoice=" + raw).status, 404);

  Reply checkout = page(svc, "/b/" + s.code + "/pay?invoice=" + raw);
  ASSERT_EQ(checkout.status, 200) << checkout.body;
  EXPECT_TRUE(has(checkout, "data-action=\"/b/" + s.code + "/pay?invoice=" + raw + "\""));
  EXPECT_TRUE(has(checkout, "Pay ₦15,000"));
  EXPECT_TRUE(has(checkout, "Ada &lt;b&gt;Obi&lt;/b&gt;"));
  EXPECT_TRUE(has(checkout, "no money moves"));
  EXPECT_FALSE(has(page(svc, "/b/" + s.code + "/pay?invoice=" + free), "id=\"pay\""));
  EXPECT_EQ(page(svc, "/b/" + s.code + "/pay?invoice=" + theirs).status, 404);
  EXPECT_EQ(page(svc, "/b/" + other.code + "/pay?invoice=" + raw).status, 404);
}

TEST(ClientPaymentsTest, ACardPaysTheExtraInvoiceOnceAndReachesTheStudioLive) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  const std::string id = extra_invoice(svc, s, "Raw files", 15000);
  const std::string other_id = extra_invoice(svc, s, "Prints", 4000);
  SseReader live(svc.server().port(), s.owner.token);
  ASSERT_TRUE(live.wait_for(": connected")) << live.text();

  Reply r = pay_extra(svc, s.code, id, {{"method", "card"}, {"card", kCard}, {"amount", 15000}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["status"], "paid");
  EXPECT_EQ(r.json()["amount"], 15000.0);
  EXPECT_TRUE(live.wait_for("payment.received")) << live.text();
  EXPECT_TRUE(live.wait_for(id)) << live.text();

  // Recorded as the studio records one: paid with its method and note; the booking's own invoice untouched.
  Json row = extra_row(svc, s, id);
  EXPECT_EQ(row["paid"], true);
  EXPECT_EQ(row["method"], "card");
  EXPECT_EQ(row["note"], "Simulated card ending 4242");
  EXPECT_TRUE(row["paidAt"].is_string());
  EXPECT_EQ(extra_row(svc, s, other_id)["paid"], false);
  EXPECT_EQ(paid(svc, s), 0.0);

  // Its link now shows the receipt state; neither the client nor the studio can pay it again.
  Reply card = page(svc, "/b/" + s.code + "?invoice=" + id);
  EXPECT_TRUE(has(card, "Paid on " + row["paidAt"].get<std::string>().substr(0, 10)));
  EXPECT_TRUE(has(card, "View receipt"));
  EXPECT_FALSE(has(card, "View &amp; pay"));
  EXPECT_FALSE(has(page(svc, "/b/" + s.code + "/pay?invoice=" + id), "id=\"pay\""));
  EXPECT_EQ(pay_extra(svc, s.code, id, {{"method", "card"}, {"card", kCard}}).status, 409);
  EXPECT_EQ(
      svc.json_request("POST",
                       "/bookings/" + s.booking_id + "/extra-deliverable-invoices/" + id + "/record-payment",
                       {{"method", "cash"}}, s.owner.token)
          .status,
      409);
  EXPECT_EQ(extra_row(svc, s, id)["method"], "card");
}

TEST(ClientPaymentsTest, RefusedExtraInvoicePaymentsChangeNothing) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  Shop other = shop(svc, "other@example.com");
  const std::string id = extra_invoice(svc, s, "Raw files", 15000);
  const std::string free = extra_invoice(svc, s, "Prints", 0);
  const std::string theirs = extra_invoice(svc, other, "Album", 9000);
  auto card = [](Json fields) {
    Json c = kCard;
    c.update(fields);
    return Json{{"method", "card"}, {"card", c}};
  };
  auto with_amount = [](const Json& amount) {
    return Json{{"method", "card"}, {"card", kCard}, {"amount", amount}};
  };
  const std::vector<std::tuple<std::string, std::string, std::string, Json, int>> cases = {
      {"less than the price", s.code, id, with_amount(1), 400},
      {"more than the price", s.code, id, with_amount(15000.01), 400},
      {"a non-numeric amount", s.code, id, with_amount("15000"), 400},
      {"a negative amount", s.code, id, with_amount(-15000), 400},
      {"an unknown method", s.code, id, {{"method", "bitcoin"}}, 400},
      {"no method", s.code, id, Json::object(), 400},
      {"the declined test card", s.code, id, card({{"number", "4000 0000 0000 0002"}}), 402},
      {"an expired card", s.code, id, card({{"expiry", "01/20"}}), 402},
      {"a free invoice", s.code, free, card(Json::object()), 409},
      {"another booking's invoice", s.code, theirs, card(Json::object()), 404},
      {"an invoice under another booking's code", other.code, id, card(Json::object()), 404},
      {"an unknown invoice", s.code, "0123456789abcdef01234567", card(Json::object()), 404},
      {"a malformed invoice id", s.code, "..%2F", card(Json::object()), 404},
      {"an unknown code", "zzzzzzzzzzzz", id, card(Json::object()), 404},
  };
  for (const auto& [what, code, invoice, body, status] : cases)
    EXPECT_EQ(pay_extra(svc, code, invoice, body).status, status) << what;
  EXPECT_EQ(svc.request("POST", "/b/" + s.code + "/pay?invoice=" + id, "method=card", {},
                        "application/x-www-form-urlencoded")
                .status,
            415);

  // A cancelled booking takes no payment for its extras either.
  const std::string cancelled = extra_invoice(svc, other, "Late extras", 500);
  ASSERT_EQ(
      svc.json_request("POST", "/bookings/" + other.booking_id + "/cancel", Json::object(), other.owner.token)
          .status,
      200);
  EXPECT_EQ(pay_extra(svc, other.code, cancelled, card(Json::object())).status, 409);
  EXPECT_TRUE(has(page(svc, "/b/" + other.code + "?invoice=" + cancelled), "This booking was cancelled"));

  for (const auto& [shop_of, invoice] : {std::pair{&s, id}, {&other, theirs}, {&other, cancelled}})
    EXPECT_EQ(extra_row(svc, *shop_of, invoice)["paid"], false) << invoice;
  EXPECT_EQ(paid(svc, s), 0.0);
}

TEST(ClientPaymentsTest, ABankTransferForAnExtraInvoiceIsReportedForTheStudioToConfirm) {
  TestService svc;
  Shop s = shop(svc, "owner@example.com");
  const std::string id = extra_invoice(svc, s, "Raw files", 15000);
  Reply r = pay_extra(svc, s.code, id, {{"method", "bank_transfer"}, {"reference", "GTB 0042"}});
  ASSERT_EQ(r.status, 202) << r.body;
  EXPECT_EQ(r.json()["status"], "awaiting_confirmation");
  EXPECT_EQ(extra_row(svc, s, id)["paid"], false);
  const std::string notes = svc.get("/notifications", s.owner.token).json().dump();
  EXPECT_NE(notes.find("payment.transfer_reported"), std::string::npos) << notes;
  EXPECT_NE(notes.find("Raw files for Obi wedding (reference GTB 0042)"), std::string::npos) << notes;
  EXPECT_NE(notes.find(id), std::string::npos) << notes;
  EXPECT_EQ(
      pay_extra(svc, s.code, id, {{"method", "bank_transfer"}, {"reference", std::string(101, 'x')}}).status,
      400);

  // The studio marks it paid when the money arrives.
  Reply confirmed = svc.json_request(
      "POST", "/bookings/" + s.booking_id + "/extra-deliverable-invoices/" + id + "/record-payment",
      {{"method", "bank_transfer"}, {"note", "GTB 0042"}}, s.owner.token);
  ASSERT_EQ(confirmed.status, 200) << confirmed.body;
  EXPECT_EQ(extra_row(svc, s, id)["paid"], true);
}

}  // namespace
}  // namespace pelgo::service::testing
