// Payments, buckets, expenses, the dashboard, reports, receipts and the outbox, against a
// real service on loopback.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "money/documents/base64.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// What a test needs to act as one studio: the owner's session, whose token signs the requests, and
// the ids of its client and booking.
struct Studio {
  Session owner;
  std::string client_id;
  std::string booking_id;
};

// A studio with a client (with e-mail and phone) and a booking of `total` with a 30 % deposit.
Studio studio(TestService& svc, const std::string& email, double total = 100000) {
  // Only the session is set here; the two ids are filled in from the booking reply. With the
  // default total of 100000, the 30 % deposit comes to 30000.
  Studio s{svc.account("Owner", email)};
  // The client is sent inside the booking, so one request creates both and its reply carries both
  // ids.
  auto booking = svc.json_request(
      "POST", "/bookings",
      {{"title", "Obi wedding"},
       {"client", {{"name", "Ada Obi"}, {"email", "ada.client@example.com"}, {"phone", "+2348000000"}}},
       {"amounts", {{"clientTotal", total}}},
       {"depositPercent", 30}},
      s.owner.token);
  EXPECT_EQ(booking.status, 201) << booking.body;
  s.booking_id = booking.json()["booking"]["_id"];
  s.client_id = booking.json()["booking"]["clientId"]["_id"];
  return s;
}

// Returns the reply unchecked, so the caller must assert the status. The type stays "deposit"
// whatever the amount, also for second payments.
Reply pay(TestService& svc, const Studio& s, const Json& amount,
          const std::string& method = "bank_transfer") {
  return svc.json_request("POST", "/bookings/" + s.booking_id + "/record-payment",
                          {{"type", "deposit"}, {"amount", amount}, {"method", method}}, s.owner.token);
}

// Extracts the text with the pdftotext command, which must be installed where the tests run. Each
// call overwrites doc.pdf in `dir`, so keep the returned string, not the file, for later
// comparisons.
std::string pdf_text(const std::string& pdf, const std::filesystem::path& dir) {
  const auto file = dir / "doc.pdf";
  // The temporary stream is closed at the end of this statement, so all bytes are on disk before
  // pdftotext opens the file.
  std::ofstream(file, std::ios::binary) << pdf;
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("pdftotext -layout '" + file.string() + "' -").c_str(), "r"),
                                          pclose);
  std::array<char, 4096> buf{};
  // fread gives 0 at the end of the output, which ends the loop; a short read adds just the `n`
  // bytes it got.
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p.get())) > 0;) out.append(buf.data(), n);
  return out;
}

// Messages are looked up by the address of the studio's owner, not by that of the client who
// receives them. New messages come last: tests read the latest with back() or by the next index.
Json outbox(TestService& svc, const std::string& email) {
  return svc.get("/__test/outbox?email=" + email).json()["messages"];
}

// Takes the date from the service, so a test's ranges and the service's idea of today can't differ
// through clock or time zone.
std::string today(TestService& svc, const Session& s) {
  return svc.get("/money/dashboard", s.token).json()["asOf"];
}

TEST(PaymentsTest, APaymentFillsATwentyPercentBucketAndNotifiesTheStudio) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  auto bucket = svc.json_request("POST", "/money/allocation-buckets", {{"name", "Tax"}, {"color", "#6A9C89"}},
                                 s.owner.token);
  ASSERT_EQ(bucket.status, 201) << bucket.body;
  const std::string bucket_id = bucket.json()["id"];
  // The value is a fraction, so 0.2 means 20 %. The name is null on purpose: the movement checked
  // below must then show the bucket's name.
  auto rule = svc.json_request("POST", "/money/allocation-rules",
                               {{"bucket_id", bucket_id},
                                {"amount_type", "percentage"},
                                {"trigger", "every_payment"},
                                {"value", 0.2},
                                {"name", nullptr},
                                {"active", true}},
                               s.owner.token);
  ASSERT_EQ(rule.status, 201) << rule.body;

  auto paid = pay(svc, s, 30000);
  ASSERT_EQ(paid.status, 200) << paid.body;
  EXPECT_EQ(paid.json()["booking"]["amountPaid"], 30000.0);
  ASSERT_EQ(pay(svc, s, 12345.5).status, 200);

  Json buckets = svc.get("/money/allocation-buckets", s.owner.token).json()["buckets"];
  ASSERT_EQ(buckets.size(), 1u);
  // 20 % of 30000 is 6000 and 20 % of 12345.5 is 2469.1, so the bucket holds 8469.1 after both
  // payments.
  EXPECT_DOUBLE_EQ(buckets[0]["balance"].get<double>(), 6000 + 2469.1);
  Json moves = svc.get("/money/allocation-buckets/" + bucket_id + "/transactions", s.owner.token)
                   .json()["transactions"];
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1]["type"], "credit");
  EXPECT_EQ(moves[1]["client_name"], "Ada Obi");
  EXPECT_EQ(moves[1]["booking_label"], "Obi wedding");
  // The rule has no name of its own, so "Tax" here comes from the bucket.
  EXPECT_EQ(moves[1]["rule_name"], "Tax");

  // The whole reply is searched as text, so the test depends on the event name and the wording but
  // not on the shape of a notification.
  Json notes = svc.get("/notifications", s.owner.token).json();
  EXPECT_NE(notes.dump().find("payment.received"), std::string::npos) << notes.dump();
  EXPECT_NE(notes.dump().find("₦30,000 from Ada Obi"), std::string::npos) << notes.dump();
}

TEST(PaymentsTest, BadPaymentsAreRefusedAndChangeNothing) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  Studio other = studio(svc, "other@example.com");
  const std::string path = "/bookings/" + s.booking_id + "/record-payment";
  // A body that is valid in itself, so the 404 and 401 replies below come from the booking or the
  // token and not from the fields.
  const Json good = {{"type", "deposit"}, {"amount", 100}, {"method", "cash"}};
  struct Case {
    const char* name;
    Json body;
    int status;
  };
  const Case cases[] = {
      {"text amount", {{"type", "deposit"}, {"amount", "abc"}, {"method", "cash"}}, 400},
      {"numeric text", {{"type", "deposit"}, {"amount", "100"}, {"method", "cash"}}, 400},
      {"negative", {{"type", "deposit"}, {"amount", -5}, {"method", "cash"}}, 400},
      {"zero", {{"type", "deposit"}, {"amount", 0}, {"method", "cash"}}, 400},
      {"missing amount", {{"type", "deposit"}, {"method", "cash"}}, 400},
      {"more than owed", {{"type", "balance"}, {"amount", 100000.01}, {"method", "cash"}}, 400},
      {"unknown type", {{"type", "tip"}, {"amount", 10}, {"method", "cash"}}, 400},
      {"unknown method", {{"type", "deposit"}, {"amount", 10}, {"method", "bitcoin"}}, 400},
  };
  // The booking is for 100000 with nothing paid, so 100000.01 is over the amount owed by the
  // smallest step. Text is refused even when it reads as a number, as "100" does.
  for (const Case& c : cases) {
    auto r = svc.json_request("POST", path, c.body, s.owner.token);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
  }
  // Another studio's booking, an unknown id and no token.
  EXPECT_EQ(svc.json_request("POST", path, good, other.owner.token).status, 404);
  EXPECT_EQ(svc.json_request("POST", "/bookings/0123456789abcdef01234567/record-payment", good, s.owner.token)
                .status,
            404);
  // A malformed id gets the same 404 as a well-formed id that doesn't exist.
  EXPECT_EQ(svc.json_request("POST", "/bookings/not-an-id/record-payment", good, s.owner.token).status, 404);
  EXPECT_EQ(svc.json_request("POST", path, good).status, 401);
  EXPECT_EQ(svc.get("/bookings/" + s.booking_id + "/receipt-pdf", other.owner.token).status, 404);
  // No payment yet: no receipt.
  EXPECT_EQ(svc.get("/bookings/" + s.booking_id + "/receipt-pdf", s.owner.token).status, 404);
  // Read after all the refusals: neither the booking nor the dashboard may show any part of a
  // refused payment.
  EXPECT_EQ(svc.get("/bookings/" + s.booking_id, s.owner.token).json()["booking"]["amountPaid"], 0.0);
  EXPECT_EQ(svc.get("/money/dashboard", s.owner.token).json()["rangeCollected"], 0.0);
}

TEST(PaymentsTest, TheReceiptShowsAmountAndClientAndIsEmailedWithThePdf) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  // 30000 of 100000 is paid, so the receipt must show 30,000 as paid and 70,000 as the balance.
  ASSERT_EQ(pay(svc, s, 30000, "card").status, 200);
  auto receipt = svc.get("/bookings/" + s.booking_id + "/receipt-pdf", s.owner.token);
  ASSERT_EQ(receipt.status, 200) << receipt.body;
  auto pdf = base64_decode(receipt.json()["pdf_base64"].get<std::string>());
  // The decoder returns an optional; stop here if the text wasn't valid base64, because the next
  // step dereferences it.
  ASSERT_TRUE(pdf);
  const std::string text = pdf_text(*pdf, svc.data_dir());
  EXPECT_NE(text.find("₦30,000"), std::string::npos) << text;
  EXPECT_NE(text.find("Ada Obi"), std::string::npos) << text;
  EXPECT_NE(text.find("₦70,000"), std::string::npos) << "balance: " << text;
  EXPECT_NE(text.find("Card"), std::string::npos) << text;

  auto sent =
      svc.json_request("POST", "/bookings/" + s.booking_id + "/email-receipt", Json::object(), s.owner.token);
  ASSERT_EQ(sent.status, 200) << sent.body;
  EXPECT_EQ(sent.json()["status"], "recorded");  // no SMTP server configured
  // The owner's outbox holds the message, while its recipient is the client's address from the
  // booking.
  Json messages = outbox(svc, "owner@example.com");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["channel"], "email");
  EXPECT_EQ(messages[0]["recipients"], Json::array({"ada.client@example.com"}));
  ASSERT_EQ(messages[0]["attachments"].size(), 1u);
  const Json& file = messages[0]["attachments"][0];
  EXPECT_EQ(file["content_type"], "application/pdf");
  // The outbox gives the attachment as a path on disk, which the test can open because the service
  // runs on the same machine.
  std::ifstream in(file["path"].get<std::string>(), std::ios::binary);
  std::string stored((std::istreambuf_iterator<char>(in)), {});
  // The attached receipt is the same document (made again, so only its creation time differs).
  EXPECT_EQ(stored.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(pdf_text(stored, svc.data_dir()), text);
  // The message itself is stored as message.json in the same directory as its attachment.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(file["path"].get<std::string>()).parent_path() /
                                      "message.json"));

  ASSERT_EQ(svc.json_request("POST", "/bookings/" + s.booking_id + "/whatsapp-receipt", Json::object(),
                             s.owner.token)
                .status,
            200);
  // The WhatsApp message is added after the e-mail and goes to the client's phone number.
  messages = outbox(svc, "owner@example.com");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1]["channel"], "whatsapp");
  EXPECT_EQ(messages[1]["recipients"], Json::array({"+2348000000"}));
}

TEST(PaymentsTest, AnExtraDeliverablesInvoiceIsEmailedWithTheDesktopPdfAttached) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  const std::string base = "/bookings/" + s.booking_id + "/extra-deliverable-invoices";
  auto made = svc.json_request("POST", base, {{"price", 15000}, {"label", "Extra edits"}}, s.owner.token);
  ASSERT_EQ(made.status, 201) << made.body;
  const std::string invoice = base + "/" + made.json()["invoice"]["id"].get<std::string>();
  // Not a complete PDF, but it starts with "%PDF-", and the service accepts it. "GIF89a" below is
  // valid base64 too, yet it is refused for its content.
  const std::string pdf = "%PDF-1.7\nextra edits invoice\n%%EOF";
  const Json good = {{"pdfBase64", base64_encode(pdf)}, {"pdfFileName", "Extra edits.pdf"}};

  // Three ways to send no usable document: text that isn't base64, base64 of something other than
  // a PDF, and no document at all.
  for (const Json& body :
       {Json{{"pdfBase64", "not base64!"}}, Json{{"pdfBase64", base64_encode("GIF89a")}}, Json::object()})
    EXPECT_EQ(svc.json_request("POST", invoice + "/email", body, s.owner.token).status, 400) << body;
  Session other = svc.account("Other", "other@example.com");
  EXPECT_EQ(svc.json_request("POST", invoice + "/email", good, other.token).status, 404);
  // None of the refused requests may leave a message behind, so the count of one below belongs to
  // the good request.
  EXPECT_EQ(outbox(svc, "owner@example.com"), Json::array());

  auto sent = svc.json_request("POST", invoice + "/email", good, s.owner.token);
  ASSERT_EQ(sent.status, 200) << sent.body;
  Json messages = outbox(svc, "owner@example.com");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["recipients"], Json::array({"ada.client@example.com"}));
  ASSERT_EQ(messages[0]["attachments"].size(), 1u);
  EXPECT_EQ(messages[0]["attachments"][0]["file_name"], "Extra edits.pdf");
  std::ifstream in(messages[0]["attachments"][0]["path"].get<std::string>(), std::ios::binary);
  // The uploaded document must be stored byte for byte. The receipt test compares extracted text
  // instead, because there the service makes the document anew.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), pdf);

  // A client without an e-mail address gets nothing, and nothing is recorded.
  auto bare = svc.json_request("POST", "/bookings", {{"title", "Bare"}, {"client", {{"name", "Bola"}}}},
                               s.owner.token);
  // A price of 0 is enough to get an invoice with an id. The e-mail request then uses the same
  // good body as before, so the 400 comes from the client's missing address.
  const std::string bare_invoice =
      svc.json_request(
             "POST",
             "/bookings/" + bare.json()["booking"]["_id"].get<std::string>() + "/extra-deliverable-invoices",
             {{"price", 0}}, s.owner.token)
          .json()["invoice"]["id"];
  EXPECT_EQ(svc.json_request("POST",
                             "/bookings/" + bare.json()["booking"]["_id"].get<std::string>() +
                                 "/extra-deliverable-invoices/" + bare_invoice + "/email",
                             good, s.owner.token)
                .status,
            400);
  // Still the one message from the first client's invoice.
  EXPECT_EQ(outbox(svc, "owner@example.com").size(), 1u);
}

TEST(PaymentsTest, InvoicesGetStudioNumbersAndTheEmailedPdfIsAttached) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  // The second booking names the existing client by id, so both invoices belong to one studio and
  // draw on the same run of numbers.
  auto second =
      svc.json_request("POST", "/bookings", {{"title", "Second"}, {"clientId", s.client_id}}, s.owner.token);
  const std::string second_id = second.json()["booking"]["_id"];
  auto share = [&](const std::string& id) {
    return svc.json_request("POST", "/bookings/" + id + "/share-invoice", Json::object(), s.owner.token)
        .json();
  };
  EXPECT_EQ(share(s.booking_id)["invoice_number"], "INV-0001");
  EXPECT_EQ(share(second_id)["invoice_number"], "INV-0002");
  // A booking keeps its number: sharing the first one again after the second gives INV-0001, not
  // INV-0003.
  Json again = share(s.booking_id);
  EXPECT_EQ(again["invoice_number"], "INV-0001");
  EXPECT_NE(again["booking_url"].get<std::string>().find("/b/"), std::string::npos);

  const std::string pdf = "%PDF-1.4\n% invoice\n%%EOF\n";
  const std::string path = "/bookings/" + s.booking_id + "/email-invoice";
  EXPECT_EQ(
      svc.json_request("POST", path, {{"pdfBase64", "not base64!"}, {"pdfFileName", "x.pdf"}}, s.owner.token)
          .status,
      400);
  // The file name is left out here, and the content alone is enough for the refusal.
  EXPECT_EQ(svc.json_request("POST", path, {{"pdfBase64", base64_encode("GIF89a")}}, s.owner.token).status,
            400);
  auto sent = svc.json_request(
      "POST", path, {{"pdfBase64", base64_encode(pdf)}, {"pdfFileName", "INV-0001.pdf"}}, s.owner.token);
  ASSERT_EQ(sent.status, 200) << sent.body;
  // The last message is the newest. "Owner" in the subject is the name the account was created
  // with.
  Json m = outbox(svc, "owner@example.com").back();
  EXPECT_EQ(m["subject"], "Invoice INV-0001 from Owner");
  EXPECT_EQ(m["attachments"][0]["file_name"], "INV-0001.pdf");
  // The size is that of the decoded document, not of the longer base64 text that was sent.
  EXPECT_EQ(m["attachments"][0]["size"], pdf.size());

  // A client without an e-mail address or phone: nothing recorded, nothing reported sent.
  auto bare = svc.json_request("POST", "/bookings", {{"title", "Bare"}, {"client", {{"name", "Bola"}}}},
                               s.owner.token);
  const std::string bare_id = bare.json()["booking"]["_id"];
  EXPECT_EQ(svc.json_request("POST", "/bookings/" + bare_id + "/email-invoice",
                             {{"pdfBase64", base64_encode(pdf)}}, s.owner.token)
                .status,
            400);
  EXPECT_EQ(
      svc.json_request("POST", "/bookings/" + bare_id + "/whatsapp-invoice", Json::object(), s.owner.token)
          .status,
      400);
  // Sharing an invoice records no message either: after three shares and the refused requests, the
  // one good e-mail is all there is.
  EXPECT_EQ(outbox(svc, "owner@example.com").size(), 1u);
}

TEST(MoneyTest, TheDashboardsCollectedFigureEqualsTheReportCsvSum) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  ASSERT_EQ(pay(svc, s, 30000, "card").status, 200);
  ASSERT_EQ(pay(svc, s, 1234.56, "cash").status, 200);
  // The expense is dated with the service's own day, so it falls in the same range as the payments
  // just recorded.
  const std::string day = today(svc, s.owner);
  ASSERT_EQ(svc.json_request("POST", "/money/expenses",
                             {{"title", "Rent"}, {"amount", 5000}, {"occurred_on", day}}, s.owner.token)
                .status,
            201);

  // The first eight characters are year and month with both dashes, so 2026-12-05 gives a range
  // from 2026-12-01 to 2026-12-05.
  Json dash = svc.get("/money/dashboard?from=" + day.substr(0, 8) + "01&to=" + day, s.owner.token).json();
  // 30000 and 1234.56 make 31234.56 collected. Less the 5000 rent that is 26234.56 net, and
  // 68765.44 of the 100000 is still to come. The expense lowers the net figure but not what the
  // client owes.
  EXPECT_DOUBLE_EQ(dash["rangeCollected"].get<double>(), 31234.56);
  EXPECT_DOUBLE_EQ(dash["spentInPeriod"].get<double>(), 5000);
  EXPECT_DOUBLE_EQ(dash["netCash"].get<double>(), 26234.56);
  EXPECT_DOUBLE_EQ(dash["totalReceivable"].get<double>(), 100000 - 31234.56);
  ASSERT_EQ(dash["clientReceivables"].size(), 1u);
  EXPECT_EQ(dash["clientReceivables"][0]["clientName"], "Ada Obi");

  auto report = svc.get(
      "/money/report?from=" + day.substr(0, 8) + "01&to=" + day + "&include=income,expenses&format=both",
      s.owner.token);
  ASSERT_EQ(report.status, 200) << report.body;
  // format=both gives the PDF first and then one CSV for each included section. The CSV for income
  // is found by the start of its name, not by its place.
  Json files = report.json()["files"];
  ASSERT_EQ(files.size(), 3u);  // PDF, money in, money out
  EXPECT_NE(files[0]["file_name"].get<std::string>().find(".pdf"), std::string::npos);
  std::string csv;
  for (const Json& f : files)
    if (f["file_name"].get<std::string>().rfind("money-in", 0) == 0)
      csv = *base64_decode(f["content_base64"].get<std::string>());
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  // Lines end in CRLF and getline removes just the line feed, so the carriage return is still part
  // of the header.
  EXPECT_EQ(line, "date,client,booking,method,amount\r");
  // The amount is the last column, so the text after the last comma is the number even if a client
  // or booking name holds commas. stod stops at the trailing carriage return.
  double sum = 0;
  int rows = 0;
  while (std::getline(lines, line)) sum += std::stod(line.substr(line.rfind(',') + 1)), ++rows;
  EXPECT_EQ(rows, 2);
  // The rows a user can add up must give the figure on the dashboard, though the two come from
  // separate requests.
  EXPECT_DOUBLE_EQ(sum, dash["rangeCollected"].get<double>());
  const std::string pdf =
      pdf_text(*base64_decode(files[0]["content_base64"].get<std::string>()), svc.data_dir());
  EXPECT_NE(pdf.find("₦31,234.56"), std::string::npos) << pdf;

  struct Case {
    std::string query;
    int status;
  };
  // Each query has one fault: an empty section list, an end before the start, a start that is no
  // date, no start, an unknown format, an unknown section and an unknown scope.
  const Case bad[] = {{"from=" + day + "&to=" + day + "&include=", 400},
                      {"from=" + day + "&to=2000-01-01&include=income", 400},
                      {"from=yesterday&to=" + day + "&include=income", 400},
                      {"to=" + day + "&include=income", 400},
                      {"from=" + day + "&to=" + day + "&include=income&format=xls", 400},
                      {"from=" + day + "&to=" + day + "&include=gifts", 400},
                      {"from=" + day + "&to=" + day + "&include=expenses&scope=team", 400}};
  for (const Case& c : bad)
    EXPECT_EQ(svc.get("/money/report?" + c.query, s.owner.token).status, c.status) << c.query;
  EXPECT_EQ(svc.get("/money/dashboard?from=2026-13-01", s.owner.token).status, 400);
}

TEST(MoneyTest, ExpensesAndCategoriesRefuseBadValuesAndOtherStudiosRecords) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  Studio other = studio(svc, "other@example.com");
  // A valid expense; `with` sets one field in a copy of it, so a refusal can be put down to that
  // field alone.
  const Json base = {{"title", "Fuel"}, {"amount", 2500}, {"occurred_on", "2026-12-01"}};
  auto with = [&](const char* key, const Json& v) {
    Json b = base;
    b[key] = v;
    return svc.json_request("POST", "/money/expenses", b, s.owner.token);
  };
  EXPECT_EQ(with("amount", -1).status, 400);
  EXPECT_EQ(with("amount", 0).status, 400);
  EXPECT_EQ(with("amount", "2500").status, 400);
  // The text has the form of a date, but February has no 30th day, so the calendar is checked and
  // not just the pattern.
  EXPECT_EQ(with("occurred_on", "2026-02-30").status, 400);
  EXPECT_EQ(with("title", " ").status, 400);
  // Another studio's booking gets 404, the same answer as an id that doesn't exist, so the reply
  // doesn't tell that the record is there.
  EXPECT_EQ(with("booking_id", other.booking_id).status, 404);
  EXPECT_EQ(with("category_id", "0123456789abcdef01234567").status, 404);

  auto cats = svc.json_request("POST", "/money/expense-categories",
                               {{"name", "Travel"}, {"color", "#4C86A8"}}, s.owner.token);
  ASSERT_EQ(cats.status, 201);
  const std::string cat = cats.json()["categories"][0]["id"];
  auto job = with("booking_id", s.booking_id);
  ASSERT_EQ(job.status, 201) << job.body;
  // The request named a booking but no scope: the service derives the scope and takes the label
  // from the booking's title.
  Json expense = job.json()["expense"];
  EXPECT_EQ(expense["scope"], "booking");
  EXPECT_EQ(expense["booking_label"], "Obi wedding");
  const std::string id = expense["id"];
  EXPECT_EQ(svc.json_request("PATCH", "/money/expenses/" + id, {{"category_id", cat}}, s.owner.token).status,
            200);
  EXPECT_EQ(svc.json_request("PATCH", "/money/expenses/" + id, {{"amount", -3}}, s.owner.token).status, 400);
  EXPECT_EQ(svc.json_request("PATCH", "/money/expenses/" + id, {{"amount", 1}}, other.owner.token).status,
            404);
  EXPECT_EQ(svc.request("DELETE", "/money/expenses/" + id, {}, other.owner.token).status, 404);
  // The count is 1 because the PATCH above put the expense in this category.
  EXPECT_EQ(svc.get("/money/expense-categories", s.owner.token).json()["categories"][0]["usage_count"], 1);
  EXPECT_EQ(svc.request("DELETE", "/money/expense-categories/" + cat, {}, other.owner.token).status, 404);
  ASSERT_EQ(svc.request("DELETE", "/money/expense-categories/" + cat, {}, s.owner.token).status, 200);
  // Deleting a category keeps its expenses and clears their category. The amount is still 2500, so
  // the refused changes to -3 and 1 left no trace.
  Json kept = svc.get("/money/expenses?booking_id=" + s.booking_id, s.owner.token).json()["expenses"];
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["amount"], 2500.0);
  EXPECT_TRUE(kept[0]["category_id"].is_null());
  EXPECT_TRUE(svc.get("/money/expenses", other.owner.token).json()["expenses"].empty());
}

TEST(MoneyTest, BucketsAndRulesCheckTheirFieldsAndWithdrawalsBecomeExpenses) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  Studio other = studio(svc, "other@example.com");
  auto make = [&](const Json& b) {
    return svc.json_request("POST", "/money/allocation-buckets", b, s.owner.token);
  };
  // The colour is well formed but still refused, so valid hex notation isn't enough; the colours
  // used in the accepted requests pass.
  EXPECT_EQ(make({{"name", "Gear"}, {"color", "#123456"}}).status, 400);
  EXPECT_EQ(make({{"name", std::string(61, 'x')}, {"color", "#EF6461"}}).status, 400);
  EXPECT_EQ(make({{"name", "Gear"}, {"color", "#EF6461"}, {"target", -1}}).status, 400);
  auto gear = make({{"name", "Gear"}, {"color", "#EF6461"}, {"target", 50000}});
  ASSERT_EQ(gear.status, 201);
  // Names are compared without regard to case, so "gEAR" clashes with "Gear". The colour is
  // different, so the name is what causes the 409.
  EXPECT_EQ(make({{"name", "gEAR"}, {"color", "#F2A65A"}}).status, 409);
  const std::string id = gear.json()["id"];

  // Starts from a valid 10 % rule and overwrites the given fields, so each refusal below comes
  // from the fields passed in.
  auto rule = [&](const Json& fields) {
    Json r = {{"bucket_id", id},
              {"amount_type", "percentage"},
              {"trigger", "every_payment"},
              {"value", 0.1},
              {"active", true}};
    r.update(fields);
    return svc.json_request("POST", "/money/allocation-rules", r, s.owner.token);
  };
  // A percentage is a fraction above 0, and 1.5 would set aside more than the payment itself. A
  // fixed rule takes an amount instead, so 5000 is fine further down.
  EXPECT_EQ(rule({{"value", 1.5}}).status, 400);
  EXPECT_EQ(rule({{"value", 0}}).status, 400);
  EXPECT_EQ(rule({{"value", "0.2"}}).status, 400);
  EXPECT_EQ(rule({{"amount_type", "fixed"}, {"value", -5000}}).status, 400);
  EXPECT_EQ(rule({{"trigger", "sometimes"}}).status, 400);
  EXPECT_EQ(rule({{"bucket_id", "0123456789abcdef01234567"}}).status, 404);
  ASSERT_EQ(rule({{"amount_type", "fixed"}, {"trigger", "first_payment"}, {"value", 5000}}).status, 201);

  ASSERT_EQ(pay(svc, s, 20000).status, 200);
  ASSERT_EQ(pay(svc, s, 20000).status, 200);  // not the first: the first-payment rule rests
  // The one rule that was accepted sets aside 5000 from the first payment. Had it also run on the
  // second, the balance would be 10000.
  EXPECT_EQ(svc.get("/money/allocation-buckets", s.owner.token).json()["buckets"][0]["balance"], 5000.0);

  const std::string withdraw = "/money/allocation-buckets/" + id + "/withdraw";
  // One hundredth more than the balance is refused, so a withdrawal can't take the bucket below
  // zero.
  EXPECT_EQ(svc.json_request("POST", withdraw, {{"amount", 5000.01}}, s.owner.token).status, 400);
  EXPECT_EQ(svc.json_request("POST", withdraw, {{"amount", -1}}, s.owner.token).status, 400);
  EXPECT_EQ(svc.json_request("POST", withdraw, {{"amount", 100}}, other.owner.token).status, 404);
  auto out = svc.json_request("POST", withdraw, {{"amount", 1500}}, s.owner.token);
  ASSERT_EQ(out.status, 200) << out.body;
  EXPECT_EQ(out.json()["balance"], 3500.0);
  // The withdrawal of 1500 also creates an expense of that amount, titled after the bucket, so the
  // money shows up as spent.
  Json expenses = svc.get("/money/expenses", s.owner.token).json()["expenses"];
  ASSERT_EQ(expenses.size(), 1u);
  EXPECT_EQ(expenses[0]["amount"], 1500.0);
  EXPECT_EQ(expenses[0]["title"], "Withdrawn from Gear");
  Json moves = svc.get("/money/allocation-transactions", s.owner.token).json()["transactions"];
  // One credit and one withdrawal, newest first. The second payment made no movement, and neither
  // did the refused withdrawals.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["type"], "withdrawal");
  // The list over all buckets is simply empty for another studio, while asking for this bucket by
  // its id gives 404.
  EXPECT_TRUE(svc.get("/money/allocation-transactions", other.owner.token).json()["transactions"].empty());
  EXPECT_EQ(svc.get("/money/allocation-buckets/" + id + "/transactions", other.owner.token).status, 404);
}

TEST(MoneyTest, TaxAndReportSettingsCheckTheirValues) {
  TestService svc;
  Studio s = studio(svc, "owner@example.com");
  Json tax = svc.get("/money/tax-settings", s.owner.token).json();
  // The whole object is compared, so this fixes the defaults of a new studio and also fails if a
  // field is added.
  EXPECT_EQ(tax, Json({{"vat_rate", 0}, {"tax_label", "VAT"}, {"overtime_rounding", "up"}}));
  for (const Json& bad : {Json(101), Json(-1), Json("7.5"), Json(nullptr)})
    EXPECT_EQ(svc.json_request("PATCH", "/money/tax-settings", {{"vat_rate", bad}}, s.owner.token).status,
              400)
        << bad;
  EXPECT_EQ(
      svc.json_request("PATCH", "/money/tax-settings", {{"overtime_rounding", "down"}}, s.owner.token).status,
      400);
  // A blank label is no error: it falls back to "VAT", while the rate and the rounding are saved
  // as sent.
  tax =
      svc.json_request("PATCH", "/money/tax-settings",
                       {{"vat_rate", 7.5}, {"tax_label", " "}, {"overtime_rounding", "exact"}}, s.owner.token)
          .json();
  EXPECT_EQ(tax, Json({{"vat_rate", 7.5}, {"tax_label", "VAT"}, {"overtime_rounding", "exact"}}));

  const Json six = {"a@x.io", "b@x.io", "c@x.io", "d@x.io", "e@x.io", "f@x.io"};
  EXPECT_EQ(svc.json_request("PATCH", "/money/report-settings", {{"recipients", six}}, s.owner.token).status,
            400);
  EXPECT_EQ(
      svc.json_request("PATCH", "/money/report-settings", {{"recipients", {"not-an-address"}}}, s.owner.token)
          .status,
      400);
  // Three addresses go in and one comes out: the first two are equal once trimmed and put in lower
  // case, and the third is the owner's own, which is dropped from the list.
  auto saved = svc.json_request(
      "PATCH", "/money/report-settings",
      {{"enabled", true}, {"recipients", {" Acct@Example.com ", "acct@example.com", "OWNER@example.com"}}},
      s.owner.token);
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(saved.json()["recipients"], Json::array({"acct@example.com"}));

  EXPECT_EQ(svc.json_request("POST", "/money/report-email", {{"period", "2026-13"}}, s.owner.token).status,
            400);
  EXPECT_EQ(svc.json_request("POST", "/money/report-email", {{"period", "last"}}, s.owner.token).status, 400);
  // The month comes from the service's reply, so the test works on any date. The period must be a
  // real month written out: month 13 and the word "last" are refused above.
  const std::string month = saved.json()["last_month"];
  auto sent = svc.json_request("POST", "/money/report-email", {{"period", month}}, s.owner.token);
  ASSERT_EQ(sent.status, 200) << sent.body;
  // The owner is put in front of the saved list when the report is sent, which is why the address
  // needn't be stored there.
  EXPECT_EQ(sent.json()["recipients"], Json::array({"owner@example.com", "acct@example.com"}));
  Json m = outbox(svc, "owner@example.com").back();
  EXPECT_EQ(m["recipients"], sent.json()["recipients"]);
  EXPECT_EQ(m["attachments"].size(), 5u);  // the PDF and a CSV per section
  // A successful sending is remembered by its month, and the settings show it afterwards.
  EXPECT_EQ(svc.get("/money/report-settings", s.owner.token).json()["last_sent_period"], month);
}

}  // namespace
}  // namespace pelgo::service::testing
