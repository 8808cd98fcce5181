/*
 * Serves the routes for a booking's extra invoices: creating, changing, deleting, recording a
 * payment, and sending by e-mail or WhatsApp. Routes that name an invoice first call
 * owned_invoice, which checks the booking's owner and loads the invoice as JSON; the handlers then
 * decide from that JSON. Writes go through booking_store, and changed invoices are read again
 * before they are answered. Sending goes through the shared Outbox, which records the message
 * before any delivery.
 */
#include "money/extra_invoices.hpp"

#include "bookings/booking_access.hpp"
#include "bookings/booking_store.hpp"
#include "money/money_amounts.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "money/documents/base64.hpp"
#include "http/json_fields.hpp"
#include "messages/outbox.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// invoice_json reads these columns by position, so the order here and the indexes there must
// change together.
constexpr const char* kColumns = "id, label, price, paid, paid_at, method, note, created_at";
const char* const kMethods[] = {"bank_transfer", "cash", "card", "mobile_money", "other"};

// An invoice with price 0 counts as paid even if its paid column is 0, so record-payment answers
// 409 for it. Empty paid_at, method and note columns become JSON null rather than missing keys.
Json invoice_json(const Row& r) {
  return {{"id", r.text(0)},
          {"_id", r.text(0)},
          {"label", r.text(1)},
          {"price", r.number(2)},
          {"paid", r.integer(3) != 0 || r.number(2) == 0},
          {"paidAt", r.is_null(4) ? Json(nullptr) : Json(iso8601_utc(r.integer(4)))},
          {"method", r.is_null(5) ? Json(nullptr) : Json(r.text(5))},
          {"note", r.is_null(6) ? Json(nullptr) : Json(r.text(6))},
          {"createdAt", iso8601_utc(r.integer(7))}};
}

// The owner's booking and one of its invoices; 404 for anything else.
Json owned_invoice(Context& ctx, const Call& call) {
  const std::string& booking_id = call.param("id");
  const std::string& invoice_id = call.param("invoiceId");
  // Malformed ids get the same 404 as unknown ones, before any database access.
  if (!is_record_id(booking_id) || !is_record_id(invoice_id)) throw HttpError(404, "Invoice not found");
  reach_booking(ctx.db, call.principal().user_id, booking_id, kOwnerOnly);
  // The lookup takes the booking id too, so an invoice belonging to another booking is not found
  // even when its own id is right.
  auto invoice = extra_invoice_json(ctx.db, booking_id, invoice_id);
  if (!invoice) throw HttpError(404, "Invoice not found");
  return *invoice;
}

// The limit counts bytes, so 120 is reached sooner with accented letters. A missing or blank label
// gives the default text when required is true; any other label is returned as typed, outer spaces
// included.
std::string label_in(const Json& body, bool required) {
  auto label = fields::optional_string(body, "label");
  if (label && label->size() > 120) throw HttpError(400, "'label' is longer than 120 characters");
  if (!label || label->find_first_not_of(" \t\r\n") == std::string::npos)
    return required ? "Extra deliverables" : "";
  return *label;
}

// column becomes part of the SQL text and cannot be a bound parameter, so pass only fixed names
// from the code, as the callers do with "email" and "phone". A booking without a client, a NULL
// column and an unknown booking all give an empty string, which the callers turn into a 400.
std::string client_contact(Database& db, const std::string& booking_id, const char* column) {
  auto r = db.query_one(std::string("SELECT COALESCE(c.") + column +
                            ", '') FROM bookings b LEFT JOIN clients c ON c.id = b.client_id WHERE b.id = ?",
                        {booking_id});
  return r ? r->text(0) : "";
}

}  // namespace

Json extra_invoices_json(Database& db, const std::string& booking_id) {
  Json list = Json::array();
  for (const Row& r :
       db.query(std::string("SELECT ") + kColumns +
                    " FROM booking_extra_invoices WHERE booking_id = ? ORDER BY created_at, id",
                {booking_id}))
    list.push_back(invoice_json(r));
  return list;
}

std::optional<Json> extra_invoice_json(Database& db, const std::string& booking_id,
                                       const std::string& invoice_id) {
  if (!is_record_id(invoice_id)) return std::nullopt;
  auto r = db.query_one(
      std::string("SELECT ") + kColumns + " FROM booking_extra_invoices WHERE id = ? AND booking_id = ?",
      {invoice_id, booking_id});
  if (!r) return std::nullopt;
  return invoice_json(*r);
}

void register_extra_invoice_routes(Router& router, Context& ctx, Outbox& outbox) {
  const std::string base = "/bookings/{id}/extra-deliverable-invoices";

  router.post(base, [&ctx](Call& call) {
    const std::string& booking_id = call.param("id");
    // Access is checked before the body is read, so the body's errors are reported only after the
    // booking was reached.
    reach_booking(ctx.db, call.principal().user_id, booking_id, kOwnerOnly);
    Json body = call.json();
    // A missing price is passed on as JSON null, leaving check_amount to judge it like any other
    // value.
    const double price = money::check_amount(body.value("price", Json()), "'price'", {1e12, false});
    const std::string id = new_id();
    booking_store::insert_extra_invoice(ctx.db, id, booking_id, label_in(body, true), price,
                                        ctx.clock.now_ms());
    auto r = ctx.db.query_one(std::string("SELECT ") + kColumns + " FROM booking_extra_invoices WHERE id = ?",
                              {id});
    reply_json(call.res, 201, {{"invoice", invoice_json(*r)}});
  });

  router.patch(base + "/{invoiceId}", [&ctx](Call& call) {
    Json invoice = owned_invoice(ctx, call);
    Json body = call.json();
    if (body.contains("price")) {
      // The price test lets a zero-price invoice through although it reads as paid. Raising such
      // an invoice from 0 to 50 while its paid column is 0 makes it read as unpaid, so a payment
      // can then be recorded.
      if (invoice["paid"] == true && invoice["price"] != 0)
        throw HttpError(409, "A paid invoice cannot change its price");
      booking_store::set_extra_invoice_price(ctx.db, invoice["id"].get<std::string>(),
                                             money::check_amount(body["price"], "'price'", {1e12, false}));
    }
    if (body.contains("label"))
      booking_store::set_extra_invoice_label(ctx.db, invoice["id"].get<std::string>(), label_in(body, true));
    // Loaded again because invoice still holds the values from before the updates.
    reply_json(call.res, 200, {{"invoice", owned_invoice(ctx, call)}});
  });

  router.del(base + "/{invoiceId}", [&ctx](Call& call) {
    Json invoice = owned_invoice(ctx, call);
    booking_store::remove_extra_invoice(ctx.db, invoice["id"].get<std::string>());
    call.res.status = 204;
  });

  router.post(base + "/{invoiceId}/record-payment", [&ctx](Call& call) {
    Json invoice = owned_invoice(ctx, call);
    if (invoice["paid"] == true) throw HttpError(409, "This invoice is already paid");
    Json body = call.json();
    const std::string method = fields::required_string(body, "method");
    if (std::find(std::begin(kMethods), std::end(kMethods), method) == std::end(kMethods))
      throw HttpError(400, "'method' must be bank_transfer, card, cash, mobile_money or other");
    auto note = fields::optional_string(body, "note");
    if (note && note->size() > 500) throw HttpError(400, "'note' is longer than 500 characters");
    // The test above used an earlier read, so the store's own answer decides: false gives the same
    // 409 and no second payment is reported.
    if (!booking_store::mark_extra_invoice_paid(ctx.db, ctx.clock.now_ms(), invoice["id"].get<std::string>(),
                                                method, note))
      throw HttpError(409, "This invoice is already paid");
    reply_json(call.res, 200, {{"invoice", owned_invoice(ctx, call)}});
  });

  // {pdfBase64, pdfFileName}: the invoice PDF made on the desktop.
  router.post(base + "/{invoiceId}/email", [&ctx, &outbox](Call& call) {
    Json invoice = owned_invoice(ctx, call);
    Json body = call.json();
    auto pdf = base64_decode(fields::required_string(body, "pdfBase64"));
    // rfind with position 0 matches only at the very start, so the decoded bytes must begin with
    // the PDF signature; text that is not base64 fails the first test.
    if (!pdf || pdf->rfind("%PDF-", 0) != 0) throw HttpError(400, "'pdfBase64' must be a PDF in base64");
    const std::string email = client_contact(ctx.db, call.param("id"), "email");
    if (email.empty()) throw HttpError(400, "The client has no e-mail address");
    // The fields follow the order of OutgoingMessage: owner, channel, recipients, subject, body,
    // attachments. Without pdfFileName the attachment is called invoice.pdf.
    Json record = outbox.send(
        {call.principal().user_id,
         "email",
         {email},
         "Invoice: " + invoice["label"].get<std::string>(),
         "Your invoice for " + invoice["label"].get<std::string>() + " is attached.",
         {{fields::optional_string(body, "pdfFileName").value_or("invoice.pdf"), "application/pdf", *pdf}}});
    reply_json(call.res, 200, {{"ok", true}, {"message_id", record["id"]}, {"recipient_count", 1}});
  });

  router.post(base + "/{invoiceId}/whatsapp", [&ctx, &outbox](Call& call) {
    Json invoice = owned_invoice(ctx, call);
    const std::string phone = client_contact(ctx.db, call.param("id"), "phone");
    if (phone.empty()) throw HttpError(400, "The client has no phone number");
    // Outbox::send delivers only the "email" channel, so this text is recorded with no attachment,
    // and message_id names that record.
    Json record = outbox.send({call.principal().user_id,
                               "whatsapp",
                               {phone},
                               "",
                               "Here's an invoice for " + invoice["label"].get<std::string>() + ".",
                               {}});
    reply_json(call.res, 200, {{"ok", true}, {"message_id", record["id"]}});
  });
}

}  // namespace pelgo::service
