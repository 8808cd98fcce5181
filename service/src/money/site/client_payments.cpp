/*
 * Renders the client's booking and checkout pages and takes the payments posted from them.
 * Requests go from a route to a lookup that throws a 404 for an unknown booking or invoice, then
 * to a view built afresh from the store, whose refusal() decides whether a form is shown or a
 * payment is let through. pay and pay_extra settle what is owed and hand take_payment a callback;
 * that function handles the method, and runs the callback once a card is approved. Failures travel
 * as HttpError: the GET route turns them into a notice page, while the POST route lets them pass.
 */
#include "money/site/client_payments.hpp"

#include <functional>

#include "bookings/booking_store.hpp"
#include "people/accounts.hpp"
#include "money/extra_invoices.hpp"
#include "money/money_amounts.hpp"
#include "messages/notifications.hpp"
#include "money/payment_settings.hpp"
#include "money/payments.hpp"
#include "core/context.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "money/documents/money_text.hpp"
#include "http/json_fields.hpp"
#include "money/site/booking_invoice.hpp"
#include "money/site/card_simulator.hpp"
#include "galleries/site/client_actions.hpp"
#include "money/site/extra_invoice.hpp"
#include "galleries/site/gallery_page.hpp"
#include "http/html.hpp"
#include "http/html_assets.hpp"

namespace pelgo::embedded {
const pelgo::service::EmbeddedFiles& money_site_table();  // money/site/assets, generated
}

namespace pelgo::service {
namespace {

// Goes into the form as raw HTML, so the text must stay free of characters that need escaping.
constexpr const char* kSimulationNote =
    "This is a simulated checkout: no card is charged and no money moves. Test card: 4242 4242 4242 4242, any future "
    "expiry, any 3 digits.";

// The invoice pages' style and the checkout's script: files in assets/, built into the service.
std::string_view invoice_css() { return embedded_file(embedded::money_site_table(), "/invoice.css"); }
std::string_view checkout_script() { return embedded_file(embedded::money_site_table(), "/checkout.js"); }

// Wraps a finished body in the page shell. The title is escaped here but the body is inserted as
// it is, so callers must have escaped each piece of text in it. The nonce has to be the one given
// to gallery_page_csp for the same reply, or the browser drops the inline style and script.
std::string document(const std::string& title, const std::string& body, const std::string& nonce,
                     bool script) {
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
         escape_html(title) + "</title><style nonce=\"" + nonce + "\">" + std::string(invoice_css()) +
         "</style></head><body><main>" + body + "</main>" +
         (script ? "<script nonce=\"" + nonce + "\">" + std::string(checkout_script()) + "</script>" : "") +
         "</body></html>";
}

BookingRef booking_of(Context& ctx, const std::string& code) {
  // A malformed code is turned away before the store is asked, and ends in the same 404 as a
  // well-formed code that no booking has.
  auto b = is_booking_code(code) ? ctx.galleries.booking_by_code(code) : std::nullopt;
  if (!b) throw HttpError(404, "No booking at this address", "not_found");
  return *b;
}

// The studio's collection account the transfer goes to; empty without one.
std::string bank_block(const Json& manual) {
  // manual is const, and reading a const Json with [] requires the key to exist, so the caller's
  // details must carry "bank", if only as null.
  const Json& bank = manual["bank"];
  if (!bank.is_object()) return "";
  std::string out = "<dl class=\"bank\" data-testid=\"bank-details\">";
  // Just these three keys are shown, in this order, and one that is missing, empty or not a string
  // is left out. Any other key in the object stays off the page.
  for (const auto& [label, key] : {std::pair{"Bank", "bankName"},
                                   {"Account name", "bankAccountName"},
                                   {"Account number", "bankAccountNumber"}})
    if (bank.contains(key) && bank[key].is_string() && !bank[key].get<std::string>().empty())
      out += "<dt>" + std::string(label) + "</dt><dd>" + escape_html(bank[key].get<std::string>()) + "</dd>";
  return out + "</dl>";
}

// What a checkout takes: `what` is paid, through `action`, to `studio`.
struct Checkout {
  // Both callers fill this by position, so a change in the order of the fields would silently swap
  // the texts on the checkout.
  std::string action, what, studio, currency;
  double amount = 0;
};

// Builds the section with both methods in one form: the card fields are visible and the transfer
// fields start hidden. The form carries its address in data-action and has no action or method of
// its own, so sending it is left to the checkout script.
std::string pay_form(const Checkout& c, const Json& manual) {
  const std::string amount = format_money(c.amount, c.currency);
  // This is finished HTML with its values already escaped, so it is inserted below without a
  // second escaping. When it is empty, the sentence about the transfer points to the details the
  // studio gave instead of an account below.
  const std::string bank = bank_block(manual);
  return "<section data-testid=\"checkout\"><h2>Pay " + escape_html(c.what) + " · " + escape_html(amount) +
         "</h2><form id=\"pay\" data-action=\"" + escape_html(c.action) +
         "\"><fieldset><label><input type=\"radio\" name=\"method\" value=\"card\" checked> Card</label>"
         "<label><input type=\"radio\" name=\"method\" value=\"bank_transfer\"> Bank transfer</label></fieldset>"
         "<div id=\"card-fields\"><p class=\"simulated\">" +
         std::string(kSimulationNote) +
         "</p><label>Card number<input type=\"text\" name=\"number\" inputmode=\"numeric\" autocomplete=\"off\" "
         "placeholder=\"4242 4242 4242 4242\"></label><div class=\"row\"><label>Expiry<input type=\"text\" name=\"expiry\" "
         "placeholder=\"MM/YY\" autocomplete=\"off\"></label><label>Security code<input type=\"text\" name=\"cvc\" "
         "inputmode=\"numeric\" autocomplete=\"off\" placeholder=\"123\"></label></div></div>"
         "<div id=\"transfer-fields\" hidden><p>Send " +
         escape_html(amount) + " to " + escape_html(c.studio) +
         (bank.empty() ? " using the bank details they gave you" : " at the account below") +
         ", then tell them here. They confirm it when the money arrives.</p>" + bank +
         "<label>Transfer reference (optional)<input type=\"text\" name=\"reference\" maxlength=\"100\"></label></div>"
         "<button type=\"submit\" class=\"primary\" data-card-label=\"Pay " +
         escape_html(amount) + "\">Pay " + escape_html(amount) +
         "</button></form><div id=\"result\" role=\"status\" aria-live=\"polite\"></div></section>";
}

// The amount asked: what is due now unless the body names one; never more than the balance.
double amount_asked(const Json& body, const InvoiceView& v) {
  // A missing amount and an explicit null mean the same: the client pays what is due now.
  if (!body.contains("amount") || body["amount"].is_null()) return v.due_now;
  const double amount = money::check_amount(body["amount"], "The amount", {std::nullopt, true});
  // Both sides are rounded so that floating-point residue can't refuse an exact payment: a balance
  // computed as 0.3 - 0.1 is held as 0.19999999999999998, and an asked 0.2 would otherwise count
  // as more than is owed.
  if (money::round2(amount) > money::round2(v.figures.balance))
    throw HttpError(
        400, "The amount is more than the " + format_money(v.figures.balance, v.currency) + " still owed");
  return amount;
}

// Opens a sentence of the transfer notification, hence the capital letter; the notification in
// pay_extra needs its own fallback for the middle of a sentence.
std::string client_label(const InvoiceView& v) { return v.client.empty() ? "Your client" : v.client; }

// Who pays whom for what: `what` names it in the studio's notifications.
struct Payer {
  // The booking and the view are references to the caller's locals, so a Payer must not be kept
  // beyond the call it was built for.
  const BookingRef& booking;
  const InvoiceView& view;
  std::string what;
  double amount = 0;
  Json meta;  // the studio's notifications carry it
};

// Takes the payment the body describes: a card charged through the simulated provider and
// kept by `record` (which answers the payment's id), or a bank transfer reported to the studio.
Json take_payment(Context& ctx, const Payer& p, const Json& body,
                  const std::function<std::string(const std::string& note)>& record) {
  const std::string method = fields::required_string(body, "method");
  const std::string amount_text = format_money(p.amount, p.view.currency);
  if (method == "card") {
    // A body without a card object is treated as a card with three empty fields, which leaves the
    // verdict to the simulator rather than failing here.
    auto card = fields::optional_object(body, "card").value_or(Json::object());
    // The simulator gets the current month as the first seven characters of the ISO time, so
    // 2031-05-04T09:30:00Z becomes 2031-05.
    CardResult charge =
        simulate_card_charge(card.value("number", ""), card.value("expiry", ""), card.value("cvc", ""),
                             iso8601_utc(ctx.clock.now_ms()).substr(0, 7));
    // Must stay ahead of record: a declined card leaves by this throw, and nothing has been
    // written by then.
    if (!charge.approved) throw HttpError(402, charge.reason, "card_declined");
    // The note that is kept holds the last four digits and no other part of the card.
    const std::string payment_id = record("Simulated card ending " + charge.last4);
    // The receipt number is cut from the id that record returned, so 3f9a1c20-77b4 gives
    // RCPT-3f9a1c20. For an extra-deliverables invoice that id is the invoice's own.
    return {{"status", "paid"},
            {"payment_id", payment_id},
            {"amount", p.amount},
            {"receipt_number", "RCPT-" + payment_id.substr(0, 8)},
            {"message", "Payment received — " + amount_text + ". Thank you!"}};
  }
  // A transfer does not call record, as the client's word is no proof of money. The studio gets a
  // notification, and the invoice stays as it was until the studio marks it paid.
  if (method == "bank_transfer") {
    auto reference = fields::optional_string(body, "reference").value_or("");
    // Mirrors the maxlength of the form's field for requests that don't come from the form. size()
    // counts bytes, not characters.
    if (reference.size() > 100) throw HttpError(400, "The reference is longer than 100 characters");
    Json note = {{"type", "payment.transfer_reported"},
                 {"title", "Bank transfer to confirm"},
                 {"body", client_label(p.view) + " says they sent " + amount_text + " for " + p.what +
                              (reference.empty() ? "" : " (reference " + reference + ")") +
                              ". Mark it paid once it arrives."},
                 {"bookingId", p.booking.id},
                 {"entityType", "booking"},
                 {"entityId", p.booking.id},
                 {"amount", p.amount}};
    // Set for an extra-deliverables invoice, so that the notification names it; pay passes an
    // empty object and the key is then left out.
    if (!p.meta.empty()) note["meta"] = p.meta;
    ctx.notifications.raise(p.booking.owner_id, note);
    return {{"status", "awaiting_confirmation"},
            {"amount", p.amount},
            {"message", "Thanks — " + p.view.studio + " will confirm your transfer when it arrives."}};
  }
  // Reached with any other method, before anything has been charged, recorded or reported.
  throw HttpError(400, "'method' must be \"card\" or \"bank_transfer\"");
}

// Takes a payment towards the booking's main invoice. The checks run from the widest to the
// narrowest: the shape of the body, the booking, whether the invoice can be paid at all, and then
// the amount, which is measured against the view just read.
Json pay(Context& ctx, const std::string& code, const Json& body) {
  if (!body.is_object()) throw HttpError(400, "The body must be an object");
  BookingRef b = booking_of(ctx, code);
  InvoiceView v = invoice_view(ctx, b);
  if (!v.payable()) throw HttpError(409, v.refusal(), "not_payable");
  const double amount = amount_asked(body, v);
  // Money counts as a deposit until the deposit the invoice asks for is met.
  const std::string type = v.figures.paid < v.figures.deposit ? "deposit" : "balance";
  // The callback captures the locals by reference, which holds because take_payment runs it before
  // returning and does not store it.
  return take_payment(ctx, {b, v, v.title, amount, Json::object()}, body, [&](const std::string& note) {
    return record_payment(ctx, {b.id, b.owner_id, type, "card", amount, note});
  });
}

// The extra invoice's view contains the booking's, so the latter is built first and passed on. An
// id that belongs to another booking gets the same 404 as an unknown one.
ExtraInvoiceView extra_of(Context& ctx, const BookingRef& b, const std::string& invoice_id) {
  auto v = extra_invoice_view(ctx, b, invoice_view(ctx, b), invoice_id);
  if (!v) throw HttpError(404, "No such invoice for this booking", "not_found");
  return *v;
}

// An extra-deliverables invoice is paid whole: an amount, when the body names one, must be its price.
Json pay_extra(Context& ctx, const std::string& code, const std::string& invoice_id, const Json& body) {
  if (!body.is_object()) throw HttpError(400, "The body must be an object");
  BookingRef b = booking_of(ctx, code);
  ExtraInvoiceView v = extra_of(ctx, b, invoice_id);
  // Covers a booking status that bars payment, a free invoice and one that is already paid, with
  // the message the page would show.
  if (!v.payable()) throw HttpError(409, v.refusal(), "not_payable");
  // Compared after rounding, as in amount_asked. For a price of 49.5, leaving the amount out or
  // sending 49.50 passes, while 20 is refused. The sum charged is the price from the store, not
  // the number in the body.
  if (body.contains("amount") && !body["amount"].is_null() &&
      money::round2(money::check_amount(body["amount"], "The amount", {std::nullopt, true})) !=
          money::round2(v.price))
    throw HttpError(400, "This invoice is paid in full: " + format_money(v.price, v.booking.currency));
  const std::string what = v.label + " for " + v.booking.title;
  return take_payment(
      ctx, {b, v.booking, what, v.price, {{"invoiceId", v.id}}}, body, [&](const std::string& note) {
        // The payable() check above used a view read earlier, and another request may have paid
        // the invoice since. A false result here is answered as already paid, and the throw comes
        // before the notification, so the studio is not told of a payment that was not recorded.
        if (!booking_store::mark_extra_invoice_paid(ctx.db, ctx.clock.now_ms(), v.id, "card", note))
          throw HttpError(409, "This invoice is already paid", "not_payable");
        const std::string client = v.booking.client.empty() ? "a client" : v.booking.client;
        // Raised here because take_payment notifies the studio for transfers alone.
        ctx.notifications.raise(b.owner_id, {{"type", "payment.received"},
                                             {"title", "Payment received"},
                                             {"body", format_money(v.price, v.booking.currency) + " from " +
                                                          client + " for " + what},
                                             {"bookingId", b.id},
                                             {"entityType", "booking"},
                                             {"entityId", b.id},
                                             {"meta", {{"invoiceId", v.id}}},
                                             {"method", "card"}});
        // Stands in for a payment id, so the client's reply and receipt number are built from the
        // invoice id.
        return v.id;
      });
}

}  // namespace

std::optional<std::string> render_booking_page(Context& ctx, const BookingRef& booking,
                                               const std::string& nonce,
                                               const std::optional<std::string>& extra_invoice_id) {
  InvoiceView v = invoice_view(ctx, booking);
  // An unshared main invoice hides the page unless the link names an extra invoice, in which case
  // the page is rendered around that one.
  if (!v.shared && !extra_invoice_id) return std::nullopt;
  std::string body =
      "<h1>" + escape_html(v.title) + "</h1><p class=\"muted\">" + escape_html(v.studio) + "</p>";
  if (extra_invoice_id) {
    // The view is passed by value and so copied, since v is still needed for the rest of the page.
    auto extra = extra_invoice_view(ctx, booking, v, *extra_invoice_id);
    body +=
        extra
            ? render_extra_invoice_card(*extra)
            : "<p class=\"notice\" role=\"status\" data-testid=\"invoice-notice\">This link names no invoice of this "
              "booking. It may have been withdrawn; check the link the studio sent you.</p>";
  }
  // Repeats the shared test because an extra invoice's link gets this far with the main invoice
  // unshared, which must then stay off the page.
  if (v.shared) body += render_invoice_card(v);
  if (booking.published) {
    auto galleries = ctx.galleries.galleries_of_booking(booking.id);
    if (!galleries.empty()) {
      body += "<section><h2>Galleries</h2><ul>";
      // Ids are encoded for the path first and then escaped for the attribute; the two guard
      // different syntaxes and neither replaces the other.
      for (const auto& g : galleries)
        body += "<li><a href=\"/b/" + escape_html(encode_path(booking.booking_code)) + "/events/" +
                escape_html(encode_path(g.id)) + "\">" +
                escape_html(g.title.empty() ? "Untitled gallery" : g.title) + "</a></li>";
      body += "</ul></section>";
    }
  }
  // No script, as this page links to the checkout but holds no form.
  return document(v.title + " · " + v.studio, body, nonce, false);
}

Json client_invoice_json(Context& ctx, const BookingRef& booking) {
  InvoiceView v = invoice_view(ctx, booking);
  if (!v.shared) return nullptr;
  Json schedule = Json::array();
  // A booking without installments yields an empty array rather than null, and a row without a due
  // date carries an explicit null.
  for (const auto& r : v.walk.rows)
    schedule.push_back({{"label", r.label},
                        {"amount", r.amount},
                        {"dueDate", r.due_date ? Json(*r.due_date) : Json(nullptr)},
                        {"settled", r.settled},
                        {"outstanding", r.outstanding},
                        {"overdue", r.overdue}});
  // payUrl is filled in whether or not the invoice can be paid, so a reader has to look at payable
  // before offering it.
  return {{"invoiceNumber", v.invoice_number},
          {"currency", v.currency},
          {"total", v.figures.total},
          {"amountPaid", v.figures.paid},
          {"balance", v.figures.balance},
          {"dueLabel", v.due_label},
          {"dueNow", v.due_now},
          {"payable", v.payable()},
          {"schedule", schedule},
          {"payUrl", "/b/" + encode_path(v.code) + "/pay"}};
}

void register_client_payment_routes(Router& router, Context& ctx) {
  // Clients have no account here, so both routes are public and the booking code in the address is
  // what leads to the invoice. Bodies are capped at 8192 bytes.
  const RouteOptions open{.access = Access::Public, .max_body = 8 * 1024};

  router.get(
      "/b/{code}/pay",
      [&ctx](Call& call) {
        // Drawn afresh for each request, 16 bytes written as 32 hex digits, and made outside the
        // try because the notice page in the catch needs it too.
        const std::string nonce = crypto::hex(crypto::random_bytes(16));
        try {
          BookingRef b = booking_of(ctx, call.param("code"));
          if (auto invoice_id = call.query("invoice")) {
            ExtraInvoiceView v = extra_of(ctx, b, *invoice_id);
            std::string body = render_extra_invoice(v);
            // The form and the script go together: payable() decides both, so a refused invoice
            // shows its reason and the page carries no checkout script.
            body += v.payable()
                        ? pay_form({v.pay_address(), v.label, v.booking.studio, v.booking.currency, v.price},
                                   manual_payment_details(ctx.db, b.owner_id))
                        : "<section><p>" + escape_html(v.refusal()) + "</p></section>";
            return reply_page(call.res, 200,
                              document(v.label + " · " + v.booking.studio, body, nonce, v.payable()),
                              gallery_page_csp(nonce));
          }
          InvoiceView v = invoice_view(ctx, b);
          // An unshared invoice answers exactly as an unknown booking does. The branch above skips
          // this test, so an extra invoice can be paid while the main one is unshared.
          if (!v.shared) throw HttpError(404, "No booking at this address", "not_found");
          std::string body = render_invoice(v);
          body += v.payable() ? pay_form({"/b/" + encode_path(v.code) + "/pay", v.due_label, v.studio,
                                          v.currency, v.due_now},
                                         manual_payment_details(ctx.db, b.owner_id))
                              : "<section><p>" + escape_html(v.refusal()) + "</p></section>";
          reply_page(call.res, 200, document("Invoice · " + v.studio, body, nonce, v.payable()),
                     gallery_page_csp(nonce));
        } catch (const HttpError& e) {
          // The status of the error is kept, but its message is replaced by one fixed text.
          reply_page(call.res, e.status,
                     render_notice_page("Invoice not found", "Check the link the studio sent you.", nonce),
                     gallery_page_csp(nonce));
        }
      },
      open);

  router.post(
      "/b/{code}/pay",
      [&ctx](Call& call) {
        call.res.set_header("Cache-Control", "no-store");
        auto invoice_id = call.query("invoice");
        Json out = invoice_id ? pay_extra(ctx, call.param("code"), *invoice_id, call.json())
                              : pay(ctx, call.param("code"), call.json());
        // A transfer answers 202 because the request was accepted while the payment still waits
        // for the studio; a card payment is complete and answers 200.
        reply_json(call.res, out["status"] == "paid" ? 200 : 202, out);
      },
      open);
}

}  // namespace pelgo::service
