/*
 * Records payments against bookings and turns them into receipts and invoices that go out through
 * the outbox. Each route first checks through reach_booking that the caller owns the booking.
 * Amounts owed are not kept here: they are worked out from the booking JSON by invoice_figures
 * whenever they are needed. record_payment holds the steps that must happen together, and the
 * route in front of it checks the input.
 */
#include "money/payments.hpp"

#include <algorithm>
#include <cstdio>

#include "people/accounts.hpp"
#include "bookings/booking_access.hpp"
#include "bookings/booking_store.hpp"
#include "bookings/bookings.hpp"
#include "money/money_amounts.hpp"
#include "money/money_buckets.hpp"
#include "messages/notifications.hpp"
#include "money/payments_schedule.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "money/documents/base64.hpp"
#include "money/documents/money_text.hpp"
#include "money/documents/receipt.hpp"
#include "http/json_fields.hpp"
#include "messages/outbox.hpp"
#include "store/database.hpp"

namespace pelgo::service {

namespace {

// The error text in the record-payment route spells out the same list, so a new method belongs in
// both places.
const char* const kMethods[] = {"bank_transfer", "card", "cash", "mobile_money", "other"};

// An empty field means the detail is missing; the sending routes test for that before they build a
// message.
struct ClientContact {
  std::string name, email, phone;
};

// The LEFT JOIN keeps a booking that has no client, and COALESCE turns its NULLs into "". An
// unknown booking gives the same empty contact, so callers handle one case only.
ClientContact client_of(Database& db, const std::string& booking_id) {
  auto r = db.query_one(
      "SELECT COALESCE(c.name, ''), COALESCE(c.email, ''), COALESCE(c.phone, '') FROM bookings b "
      "LEFT JOIN clients c ON c.id = b.client_id WHERE b.id = ?",
      {booking_id});
  return r ? ClientContact{r->text(0), r->text(1), r->text(2)} : ClientContact{};
}

// Takes the first of the two titles that is a non-empty string, so a null or blank title falls
// through to the next and finally to "Project".
std::string label_of(const Json& booking) {
  for (const char* k : {"title", "eventTitle"})
    if (booking.contains(k) && booking[k].is_string() && !booking[k].get<std::string>().empty())
      return booking[k];
  return "Project";
}

std::string studio_name_of(const Json& booking) { return booking["studio"].value("name", ""); }

// Four digits is the minimum width, not a limit: 7 gives "INV-0007" and 12345 gives "INV-12345".
// The longest 64-bit number needs 25 bytes with prefix and terminator, so 32 is enough.
std::string invoice_label(std::int64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "INV-%04lld", static_cast<long long>(n));
  return text;
}

// The receipt of the booking's latest payment; 404 when it has none.
ReceiptFacts latest_receipt(Context& ctx, const std::string& booking_id, const std::string& owner_id) {
  // Two payments can carry the same millisecond; rowid then picks the one inserted last.
  auto p = ctx.db.query_one(
      "SELECT id, amount, method, recorded_at FROM booking_payments WHERE booking_id = ? "
      "ORDER BY recorded_at DESC, rowid DESC LIMIT 1",
      {booking_id});
  if (!p) throw HttpError(404, "This booking has no payment yet");
  Json booking = booking_with_plan(ctx, booking_id, owner_id);
  // Total, paid and balance describe the whole booking at the time of the call, whereas the
  // amount, method and date belong to the latest payment alone.
  money::InvoiceFigures f = money::invoice_figures(booking);
  ReceiptFacts r;
  r.studio_name = studio_name_of(booking);
  r.client_name = client_of(ctx.db, booking_id).name;
  r.booking_label = label_of(booking);
  // Derived from the payment's id, so asking again for the same payment's receipt gives the same
  // number and file name.
  r.receipt_number = "RCPT-" + p->text(0).substr(0, 8);
  // The first ten characters of the timestamp are the date, taken in UTC and not in the studio's
  // local time.
  r.paid_on = iso8601_utc(p->integer(3)).substr(0, 10);
  r.method = p->text(2);
  r.currency = studio_currency(ctx, owner_id);
  r.amount = p->number(1);
  r.invoice_total = f.total;
  r.paid_to_date = f.paid;
  r.balance = f.balance;
  return r;
}

std::string receipt_file_name(const ReceiptFacts& r) { return "receipt-" + r.receipt_number + ".pdf"; }

// Turns the outbox record into the route's answer. A failed delivery becomes a 502 that still
// carries the message id, so the caller can find the recorded message.
Json sent_answer(const Json& record) {
  if (record["status"] == "failed")
    throw HttpError(502, "The message was recorded but the mail server refused it", "DELIVERY_FAILED",
                    {{"message_id", record["id"]}});
  return {{"ok", true}, {"message_id", record["id"]}, {"status", record["status"]}};
}

std::string booking_link(Context& ctx, const Json& booking) {
  return ctx.base_url() + "/b/" + booking.value("bookingCode", "");
}

}  // namespace

// The fallback for an owner without a settings row has to match kDefaultCurrency in
// payment_settings.cpp, or amounts would be shown in a different currency from the one in the
// settings.
std::string studio_currency(Context& ctx, const std::string& owner_id) {
  auto r = ctx.db.query_one("SELECT currency_code FROM payment_settings WHERE user_id = ?", {owner_id});
  return r ? r->text(0) : "NGN";
}

// `invoiceNumber` is added only when the booking row already has one, so callers must not assume
// the key exists.
Json booking_with_plan(Context& ctx, const std::string& booking_id, const std::string& viewer_id) {
  Json b = booking_json(ctx, booking_id, viewer_id);
  auto n = ctx.db.query_one("SELECT invoice_number FROM bookings WHERE id = ?", {booking_id});
  if (n && !n->is_null(0)) b["invoiceNumber"] = invoice_label(n->integer(0));
  return b;
}

// Checks the balance, stores the payment and spreads it over the buckets in one transaction, then
// notifies the owner. It throws a 400 when the amount is more than what is owed. Type, method and
// note are taken as given, so the caller must have checked them.
std::string record_payment(Context& ctx, const PaymentIn& p) {
  const std::string payment_id = new_id();
  const std::string& id = p.booking_id;
  Json booking;
  ctx.db.transaction([&] {
    // Read inside the transaction, so that the balance tested is the one the payment is added to.
    // Afterwards this JSON is out of date as to money and serves only for the label.
    booking = booking_with_plan(ctx, id, p.owner_id);
    const double balance = money::invoice_figures(booking).balance;
    // Both sides are rounded because the balance is a difference of doubles: 100 - 99.9 comes out
    // slightly below 0.1, and an exact final payment of 0.1 would otherwise be refused.
    if (money::round2(p.amount) > money::round2(balance))
      throw HttpError(400, "'amount' is more than the " +
                               format_money(balance, studio_currency(ctx, p.owner_id)) + " still owed");
    const std::int64_t now = ctx.clock.now_ms();
    // Must run before add_payment, or the new row would be found and no payment would ever count
    // as the first.
    bool first = !ctx.db.query_one("SELECT 1 FROM booking_payments WHERE booking_id = ?", {id});
    booking_store::add_payment(ctx.db, {payment_id, id, p.type, p.amount, p.method, p.note}, now);
    // Shares the transaction with the insert, so a payment is not kept if its allocation fails.
    allocate_to_buckets(
        ctx.db, now,
        {p.owner_id, payment_id, id, label_of(booking), client_of(ctx.db, id).name, p.amount, first});
  });
  const std::string client = client_of(ctx.db, id).name;
  // Raised after the transaction, so a refused payment leaves no notification behind.
  ctx.notifications.raise(p.owner_id,
                          {{"type", "payment.received"},
                           {"title", "Payment received"},
                           {"body", format_money(p.amount, studio_currency(ctx, p.owner_id)) + " from " +
                                        (client.empty() ? "a client" : client) + " for " + label_of(booking)},
                           {"bookingId", id},
                           {"entityType", "booking"},
                           {"entityId", id},
                           {"method", p.method}});
  return payment_id;
}

void register_payment_routes(Router& router, Context& ctx, Outbox& outbox) {
  // {type: "deposit" | "balance", amount, method, note?}. The amount may not exceed what is owed.
  router.post("/bookings/{id}/record-payment", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    reach_booking(ctx.db, me, id, kOwnerOnly);
    Json body = call.json();
    const std::string type = fields::required_string(body, "type");
    if (type != "deposit" && type != "balance")
      throw HttpError(400, "'type' must be \"deposit\" or \"balance\"");
    // A missing amount is passed on as a JSON null, which leaves the error message to
    // check_amount.
    const double amount = money::check_amount(body.value("amount", Json()), "'amount'", {std::nullopt, true});
    const std::string method = fields::required_string(body, "method");
    if (std::find(std::begin(kMethods), std::end(kMethods), method) == std::end(kMethods))
      throw HttpError(400, "'method' must be bank_transfer, card, cash, mobile_money or other");
    auto note = fields::optional_string(body, "note");
    if (note && note->size() > 500) throw HttpError(400, "'note' is longer than 500 characters");
    record_payment(ctx, {id, me, type, method, amount, note});
    // The booking is built again because the payment has just changed its figures.
    reply_json(call.res, 200, {{"booking", booking_with_plan(ctx, id, me)}});
  });

  router.get("/bookings/{id}/receipt-pdf", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    reach_booking(ctx.db, me, call.param("id"), kOwnerOnly);
    ReceiptFacts r = latest_receipt(ctx, call.param("id"), me);
    reply_json(call.res, 200,
               {{"file_name", receipt_file_name(r)}, {"pdf_base64", base64_encode(receipt_pdf(r))}});
  });

  router.post("/bookings/{id}/email-receipt", [&ctx, &outbox](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    reach_booking(ctx.db, me, id, kOwnerOnly);
    ClientContact client = client_of(ctx.db, id);
    // Comes before the receipt is built, so a client without an address gives this 400 even when
    // the booking has no payment.
    if (client.email.empty()) throw HttpError(400, "The client has no e-mail address");
    ReceiptFacts r = latest_receipt(ctx, id, me);
    Json record = outbox.send({me,
                               "email",
                               {client.email},
                               "Receipt from " + r.studio_name + " — " + r.booking_label,
                               "Thank you for your payment of " + format_money(r.amount, r.currency) + ".",
                               {{receipt_file_name(r), "application/pdf", receipt_pdf(r)}}});
    reply_json(call.res, 200, sent_answer(record));
  });

  // Carries no attachment: the client gets the amount and a link to the booking in place of the
  // PDF.
  router.post("/bookings/{id}/whatsapp-receipt", [&ctx, &outbox](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    reach_booking(ctx.db, me, id, kOwnerOnly);
    ClientContact client = client_of(ctx.db, id);
    if (client.phone.empty()) throw HttpError(400, "The client has no phone number");
    ReceiptFacts r = latest_receipt(ctx, id, me);
    // Loaded for the booking code in the link, which ReceiptFacts does not provide.
    Json booking = booking_with_plan(ctx, id, me);
    Json record =
        outbox.send({me,
                     "whatsapp",
                     {client.phone},
                     "",
                     "Thank you for your payment of " + format_money(r.amount, r.currency) + " for " +
                         r.booking_label + ". Your booking: " + booking_link(ctx, booking),
                     {}});
    reply_json(call.res, 200, sent_answer(record));
  });

  // Marks the invoice as shared and hands back the link and the number, but sends nothing; passing
  // the link on is up to the caller.
  router.post("/bookings/{id}/share-invoice", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    reach_booking(ctx.db, me, id, kOwnerOnly);
    std::int64_t n = booking_store::invoice_number(ctx.db, me, id);
    // One clock reading is used for both the stored mark and the answer, so the two times agree.
    const std::int64_t now = ctx.clock.now_ms();
    booking_store::mark_invoice_shared(ctx.db, id, now);
    Json booking = booking_with_plan(ctx, id, me);
    reply_json(call.res, 200,
               {{"booking_url", booking_link(ctx, booking)},
                {"invoice_shared_at", iso8601_utc(now)},
                {"invoice_number", invoice_label(n)}});
  });

  // {pdfBase64, pdfFileName}: the invoice made on the desktop, sent to the client with the PDF attached.
  router.post("/bookings/{id}/email-invoice", [&ctx, &outbox](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    reach_booking(ctx.db, me, id, kOwnerOnly);
    Json body = call.json();
    auto pdf = base64_decode(fields::required_string(body, "pdfBase64"));
    // rfind with position 0 can match only at the start, so it is a prefix test that doesn't
    // search the whole file. Only the header is looked at, not the rest of the document.
    if (!pdf || pdf->rfind("%PDF-", 0) != 0) throw HttpError(400, "'pdfBase64' must be a PDF in base64");
    std::string file_name = fields::optional_string(body, "pdfFileName").value_or("invoice.pdf");
    ClientContact client = client_of(ctx.db, id);
    if (client.email.empty()) throw HttpError(400, "The client has no e-mail address");
    // Asked for only after the PDF and the address have passed, so a refused request never gets as
    // far as the numbering.
    std::int64_t n = booking_store::invoice_number(ctx.db, me, id);
    Json booking = booking_with_plan(ctx, id, me);
    Json record = outbox.send({me,
                               "email",
                               {client.email},
                               "Invoice " + invoice_label(n) + " from " + studio_name_of(booking),
                               "Your invoice for " + label_of(booking) +
                                   " is attached. View and pay: " + booking_link(ctx, booking),
                               {{file_name, "application/pdf", *pdf}}});
    const std::int64_t now = ctx.clock.now_ms();
    booking_store::mark_invoice_shared(ctx.db, id, now);
    Json answer = sent_answer(record);
    answer["invoice_shared_at"] = iso8601_utc(now);
    reply_json(call.res, 200, answer);
  });

  // Unlike the e-mail route it takes no PDF from the caller; the message holds the invoice number
  // and the booking link.
  router.post("/bookings/{id}/whatsapp-invoice", [&ctx, &outbox](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    reach_booking(ctx.db, me, id, kOwnerOnly);
    ClientContact client = client_of(ctx.db, id);
    if (client.phone.empty()) throw HttpError(400, "The client has no phone number");
    std::int64_t n = booking_store::invoice_number(ctx.db, me, id);
    Json booking = booking_with_plan(ctx, id, me);
    outbox.send(
        {me,
         "whatsapp",
         {client.phone},
         "",
         "Invoice " + invoice_label(n) + " for " + label_of(booking) + ": " + booking_link(ctx, booking),
         {}});
    const std::int64_t now = ctx.clock.now_ms();
    booking_store::mark_invoice_shared(ctx.db, id, now);
    reply_json(call.res, 200, {{"invoice_shared_at", iso8601_utc(now)}});
  });
}

}  // namespace pelgo::service
