/*
 * Builds the view of one extra-deliverables invoice from its stored row and the booking's
 * galleries, and renders it as a card or as a full invoice. Both renderings read the same
 * ExtraInvoiceView, and refusal() is the one place that decides whether it can be paid. The view
 * is a snapshot, so a payment made later shows once it is built again.
 */
#include "money/site/extra_invoice.hpp"

#include "money/extra_invoices.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "money/documents/money_text.hpp"
#include "http/html.hpp"

namespace pelgo::service {
namespace {

// Escapes the label and the value, so callers pass plain text; passing HTML would show its tags.
// The class goes in unescaped and has to be a literal.
std::string row(const std::string& label, const std::string& value, const char* cls = "") {
  return std::string("<tr class=\"") + cls + "\"><th scope=\"row\">" + escape_html(label) + "</th><td>" +
         escape_html(value) + "</td></tr>";
}

std::string price_text(const ExtraInvoiceView& v) {
  return v.price > 0 ? format_money(v.price, v.booking.currency) : "Free";
}

std::string deliveries(const ExtraInvoiceView& v) {
  // With nothing to deliver the result is empty, which lets both renderers append it without a
  // test.
  if (v.delivers.empty()) return "";
  std::string html = "<h3>What it delivers</h3><ul class=\"delivers\">";
  for (const ExtraDelivery& d : v.delivers) {
    const std::string name = escape_html(d.gallery);
    // An entry without an address is shown as plain text, so the client still sees what is coming.
    // The count reads 1 file, but 0 files or 2 files.
    html += "<li>" +
            (d.address.empty() ? name : "<a href=\"" + escape_html(d.address) + "\">" + name + "</a>") +
            " · " + std::to_string(d.files) + (d.files == 1 ? " file" : " files") + "</li>";
  }
  return html + "</ul>";
}

}  // namespace

// The order of the tests picks the message. The booking's status outranks the rest, and the price
// comes before paid because a free invoice also counts as paid and would otherwise thank the
// client for money that was never asked.
std::string ExtraInvoiceView::refusal() const {
  if (auto why = booking_status_refusal(booking.status); !why.empty()) return why;
  // Written as a negation so that a NaN price is refused along with zero and negative ones.
  if (!(price > 0)) return "This one is free — there is nothing to pay.";
  if (paid) return "This invoice is paid. Thank you!";
  return {};
}

// Serves the checkout and, after payment, the receipt. The result is encoded as a URL but not for
// HTML, so it is escaped where it enters a page.
std::string ExtraInvoiceView::pay_address() const {
  return "/b/" + encode_path(booking.code) + "/pay?invoice=" + encode_path(id);
}

std::optional<ExtraInvoiceView> extra_invoice_view(Context& ctx, const BookingRef& booking,
                                                   InvoiceView booking_view, const std::string& invoice_id) {
  auto row = extra_invoice_json(ctx.db, booking.id, invoice_id);
  if (!row) return std::nullopt;
  // Moves the booking's view into the first member and leaves the others at their defaults;
  // booking_view must not be read after this.
  ExtraInvoiceView v{std::move(booking_view)};
  v.id = (*row)["id"];
  v.label = (*row)["label"];
  v.price = (*row)["price"];
  v.paid = (*row)["paid"];
  // Keeps the date part, so 2031-05-04T09:30:00Z becomes 2031-05-04. A null paidAt leaves paid_on
  // empty.
  if ((*row)["paidAt"].is_string()) v.paid_on = (*row)["paidAt"].get<std::string>().substr(0, 10);
  for (const auto& g : ctx.galleries.galleries_of_booking(booking.id)) {
    const std::size_t files = ctx.galleries.files(g.id, FileKind::Extra).size();
    // Galleries without extra files are no part of this delivery and are skipped.
    if (files == 0) continue;
    v.delivers.push_back({g.title.empty() ? "Untitled gallery" : g.title,
                          booking.published ? "/b/" + encode_path(booking.booking_code) + "/events/" +
                                                  encode_path(g.id) + "?mode=extra"
                                            : "",
                          files});
  }
  return v;
}

std::string render_extra_invoice_card(const ExtraInvoiceView& v) {
  std::string html = "<section class=\"invoice-card\" data-testid=\"extra-invoice-card\"><h2>" +
                     escape_html(v.label) + "</h2><p>" + escape_html(v.booking.title) + " · " +
                     escape_html(v.booking.studio) + "</p><table>" + row("Price", price_text(v));
  // The price is tested as well, or a free invoice would show a payment that did not happen.
  if (v.price > 0 && v.paid) html += row("Paid", v.paid_on ? "Paid on " + *v.paid_on : "Paid", "paid");
  if (v.payable()) {
    html += row("Due", price_text(v), "due") + "</table>" + deliveries(v) +
            "<a class=\"button primary\" href=\"" + escape_html(v.pay_address()) + "\">View &amp; pay</a>";
  } else {
    html += "</table>" + deliveries(v) + "<p class=\"muted\">" + escape_html(v.refusal()) + "</p>";
    // Tests the payment itself, not the refusal: when the booking's status is the reason given
    // above, a paid invoice still offers its receipt.
    if (v.price > 0 && v.paid)
      html += "<a class=\"button\" href=\"" + escape_html(v.pay_address()) + "\">View receipt</a>";
  }
  return html + "</section>";
}

std::string render_extra_invoice(const ExtraInvoiceView& v) {
  const std::string price = price_text(v);
  std::string html = "<section class=\"invoice\" data-testid=\"invoice\"><header><div><h1>" +
                     escape_html(v.booking.studio) + "</h1><p class=\"muted\">" +
                     escape_html(v.booking.title) +
                     "</p></div><div class=\"meta\"><span>INVOICE</span><strong>" + escape_html(v.label) +
                     "</strong></div></header>";
  if (!v.booking.client.empty())
    html += "<p><span class=\"muted\">Billed to</span> " + escape_html(v.booking.client) + "</p>";
  html +=
      "<table class=\"lines\"><thead><tr><th>Description</th><th>Rate</th><th>Qty</th><th>Amount</th></tr></thead><tbody><tr><td>" +
      escape_html(v.label) + "</td><td>" + escape_html(price) + "</td><td>1</td><td>" + escape_html(price) +
      "</td></tr></tbody></table><table class=\"totals\">" + row("Total", price, "total");
  // A paid invoice without a known date shows a dash.
  if (v.price > 0 && v.paid) html += row("Amount paid", price) + row("Paid on", v.paid_on.value_or("—"));
  // Formats the number directly instead of using price_text, so a settled invoice shows a zero
  // amount: a price of 40 gives 40 while unpaid and 0 once paid.
  html += row("Amount due", format_money(v.paid ? 0 : v.price, v.booking.currency), "due") + "</table>";
  return html + deliveries(v) + "</section>";
}

}  // namespace pelgo::service
