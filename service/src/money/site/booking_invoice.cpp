/*
 * Builds the client's invoice from a booking and renders it as HTML, either as a short card or in
 * full. invoice_view gathers everything once: lines, figures, the schedule walk and what is due
 * now. The renderers only read that view and ask payable() which wording to show. Booking text
 * passes through escape_html on its way into the markup, and amounts are formatted in the studio's
 * currency.
 */
#include "money/site/booking_invoice.hpp"

#include <cmath>
#include <cstdio>

#include "money/money_amounts.hpp"
#include "money/payments.hpp"
#include "core/context.hpp"
#include "money/documents/money_text.hpp"
#include "http/html.hpp"

namespace pelgo::service {
namespace {

using Json = nlohmann::json;

double num(const Json& o, const char* key) { return money::record_number(o, key).value_or(0); }

std::string text(const Json& o, const char* key) {
  return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

// The first entry with this id decides. No entry, or a quantity that isn't positive, counts as 1,
// so a listed item is never billed at zero for lack of a quantity.
double quantity_of(const Json& list, const char* id_key, const std::string& id) {
  if (list.is_array())
    for (const Json& q : list)
      if (text(q, id_key) == id) return num(q, "quantity") > 0 ? num(q, "quantity") : 1;
  return 1;
}

// Items without a name are skipped, as in the figures. A price of 50 with quantity 3 gives an
// amount of 150 and fills quantity and unit price; with quantity 1 both stay empty.
void add_items(std::vector<InvoiceLine>& lines, const Json& items, const Json& quantities, const char* id_key,
               const char* price_key) {
  if (!items.is_array()) return;
  for (const Json& item : items) {
    if (!item.is_object() || text(item, "name").empty()) continue;
    const double qty = quantity_of(quantities, id_key, text(item, "_id"));
    const double price = num(item, price_key);
    InvoiceLine l{text(item, "name"), std::nullopt, std::nullopt, money::round_units(price * qty)};
    if (qty != 1) {
      l.quantity = qty;
      l.unit_price = price;
    }
    lines.push_back(std::move(l));
  }
}

// At most 2 decimals, without trailing zeros: 7.5, 1, 2.25.
std::string number_text(double n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", n);
  std::string s = buf;
  // The fixed two decimals guarantee a point, which stops the stripping of zeros: 10 goes from
  // 10.00 to 10. and then to 10, not to 1.
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

// Label and value are escaped here, so callers pass plain text. The class goes in as it is and
// must be a literal.
std::string row(const std::string& label, const std::string& value, const char* cls = "") {
  return std::string("<tr class=\"") + cls + "\"><th scope=\"row\">" + escape_html(label) + "</th><td>" +
         escape_html(value) + "</td></tr>";
}

}  // namespace

bool InvoiceView::payable() const { return refusal().empty(); }

std::string booking_status_refusal(const std::string& status) {
  if (status == "cancelled" || status == "declined")
    return "This booking was cancelled. Contact the studio if you have questions.";
  if (status == "pending_studio_approval")
    return "The studio has not confirmed this booking yet. You can pay once it does.";
  return {};
}

// The first reason that applies is shown: the booking's status, then an invoice not yet shared,
// then nothing owed. A cancelled booking therefore says so even when it is also paid in full.
std::string InvoiceView::refusal() const {
  if (auto why = booking_status_refusal(status); !why.empty()) return why;
  if (!shared) return "The studio hasn't sent this invoice yet.";
  if (!(figures.balance > 0)) return "This invoice is paid in full. Thank you!";
  return {};
}

InvoiceView invoice_view(Context& ctx, const BookingRef& ref) {
  Json b = booking_with_plan(ctx, ref.id, ref.owner_id);
  InvoiceView v;
  v.code = ref.booking_code;
  v.title = !text(b, "title").empty()        ? text(b, "title")
            : !text(b, "eventTitle").empty() ? text(b, "eventTitle")
                                             : "Project";
  // value() throws on anything but an object, so the booking has to carry one under studio.
  v.studio = b["studio"].value("name", "");
  if (v.studio.empty()) v.studio = "Your photographer";
  v.client = text(b, "clientName");
  v.invoice_number = text(b, "invoiceNumber");
  v.currency = studio_currency(ctx, ref.owner_id);
  v.status = text(b, "status");
  v.shared = b["invoiceSharedAt"].is_string();
  // Indexing this non-const JSON adds a missing key as null, which add_items ignores and the loop
  // over quoteLines treats as empty.
  add_items(v.lines, b["serviceIds"], b["serviceQuantities"], "serviceId", "basePrice");
  add_items(v.lines, b["addOnIds"], b["addOnQuantities"], "addOnId", "price");
  for (const Json& q : b["quoteLines"])
    if (num(q, "amount") > 0 && !text(q, "label").empty())
      v.lines.push_back({text(q, "label"), std::nullopt, std::nullopt, num(q, "amount")});
  if (num(b, "locationFee") > 0)
    v.lines.push_back({"Location fee", std::nullopt, std::nullopt, num(b, "locationFee")});
  v.figures = money::invoice_figures(b);
  v.discount = std::max(0.0, num(b, "discountAmount"));
  if (num(b, "discountPercent") > 0) v.discount_percent = num(b, "discountPercent");
  v.vat = std::max(0.0, num(b, "vatAmount"));
  if (num(b, "vatRate") > 0) v.vat_rate = num(b, "vatRate");
  if (!text(b, "taxLabel").empty()) v.tax_label = text(b, "taxLabel");
  // Worked back from the total rather than summed from the lines, so subtotal, discount and tax
  // lead to the total shown: 950 + 100 - 50 gives 1000.
  v.subtotal = v.figures.total + v.discount - v.vat;
  // A booking with nothing itemised still shows one line under its title. It needs the subtotal,
  // so it comes after it.
  if (v.lines.empty()) v.lines.push_back({v.title, std::nullopt, std::nullopt, v.subtotal});
  // The first ten characters of the timestamp are the day in UTC, which is the day overdue rows
  // are judged by.
  v.walk = money::booking_schedule(b, iso8601_utc(ctx.clock.now_ms()).substr(0, 10));
  // Only the open part of the next installment is due now: with rows of 300 and 700 and 400 paid,
  // that is 600 under the label Balance. With no row left open, the whole balance is used and the
  // default label stays.
  if (v.walk.next_index) {
    const auto& next = v.walk.rows[*v.walk.next_index];
    v.due_label = next.label;
    v.due_now = next.outstanding;
  } else {
    v.due_now = v.figures.balance;
  }
  return v;
}

std::string render_invoice_card(const InvoiceView& v) {
  const std::string pay = "/b/" + encode_path(v.code) + "/pay";
  std::string html = "<section class=\"invoice-card\" data-testid=\"invoice-card\"><h2>Invoice" +
                     (v.invoice_number.empty() ? "" : " " + escape_html(v.invoice_number)) + "</h2><p>" +
                     escape_html(v.title) + " · " + escape_html(v.studio) + "</p><table>" +
                     row("Total", format_money(v.figures.total, v.currency)) +
                     (v.figures.paid > 0 ? row("Paid", format_money(v.figures.paid, v.currency)) : "");
  // Both branches link to the same page; when nothing can be paid, the refusal takes the place of
  // the due row and the link only offers a view.
  if (v.payable()) {
    html += row(v.due_label + " due", format_money(v.due_now, v.currency), "due") + "</table>";
    html += "<a class=\"button primary\" href=\"" + pay + "\">View &amp; pay</a>";
  } else {
    html += "</table><p class=\"muted\">" + escape_html(v.refusal()) + "</p><a class=\"button\" href=\"" +
            pay + "\">View invoice</a>";
  }
  return html + "</section>";
}

std::string render_invoice(const InvoiceView& v) {
  const auto money = [&](double x) { return format_money(x, v.currency); };
  std::string html = "<section class=\"invoice\" data-testid=\"invoice\"><header><div><h1>" +
                     escape_html(v.studio) + "</h1><p class=\"muted\">" + escape_html(v.title) +
                     "</p></div><div class=\"meta\"><span>INVOICE</span><strong>" +
                     escape_html(v.invoice_number.empty() ? "—" : v.invoice_number) +
                     "</strong></div></header>";
  if (!v.client.empty())
    html += "<p><span class=\"muted\">Billed to</span> " + escape_html(v.client) + "</p>";
  html +=
      "<table class=\"lines\"><thead><tr><th>Description</th><th>Rate</th><th>Qty</th><th>Amount</th></tr></thead><tbody>";
  // A line without a quantity stands for one piece, so its rate is left blank and the quantity
  // reads 1.
  for (const InvoiceLine& l : v.lines)
    html += "<tr><td>" + escape_html(l.name) + "</td><td>" +
            (l.unit_price ? escape_html(money(*l.unit_price)) : "") + "</td><td>" +
            (l.quantity ? number_text(*l.quantity) : "1") + "</td><td>" + escape_html(money(l.amount)) +
            "</td></tr>";
  html += "</tbody></table><table class=\"totals\">" + row("Subtotal", money(v.subtotal));
  if (v.discount > 0)
    html += row(v.discount_percent ? "Discount (" + number_text(*v.discount_percent) + "%)" : "Discount",
                "-" + money(v.discount));
  if (v.vat > 0)
    html +=
        row(v.vat_rate ? v.tax_label + " (" + number_text(*v.vat_rate) + "%)" : v.tax_label, money(v.vat));
  html += row("Total", money(v.figures.total), "total");
  if (v.figures.paid > 0) html += row("Amount paid", money(v.figures.paid));
  // While payment is possible this shows the next installment, for example "Deposit due";
  // otherwise it shows the whole open balance.
  html += row(v.payable() ? v.due_label + " due" : "Amount due",
              money(v.payable() ? v.due_now : v.figures.balance), "due") +
          "</table>";
  // A single row would only repeat the totals above, so the schedule appears from two rows on.
  if (v.walk.rows.size() > 1) {
    html += "<h2>Payment schedule</h2><ol class=\"schedule\">";
    for (std::size_t i = 0; i < v.walk.rows.size(); ++i) {
      const auto& r = v.walk.rows[i];
      // The order of the checks matters: an overdue row is often also the next one and must read
      // as overdue. An empty next_index equals no row. The label below repeats the same order, so
      // the two must change together.
      const char* state = r.settled                ? "paid"
                          : r.overdue              ? "overdue"
                          : v.walk.next_index == i ? "next"
                                                   : "upcoming";
      const std::string label = r.settled                ? "Paid"
                                : r.overdue              ? "Overdue"
                                : v.walk.next_index == i ? "Due now"
                                                         : "Upcoming";
      html += std::string("<li data-state=\"") + state + "\"><span>" + escape_html(r.label) +
              "</span><span>" + escape_html(money(r.amount)) + "</span><span>" +
              (r.due_date ? "Due " + escape_html(*r.due_date) + " · " : "") + label + "</span></li>";
    }
    html += "</ol>";
  }
  return html + "</section>";
}

}  // namespace pelgo::service
