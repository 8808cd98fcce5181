#pragma once
// The client's view of a booking's invoice on the gallery site: its lines and totals, what
// was paid, the installments and what is due now, rendered as the booking page's invoice
// card ("View & pay") and as the full invoice above the checkout.
#include <optional>
#include <string>
#include <vector>

#include "galleries/galleries_store.hpp"
#include "money/payments_schedule.hpp"

namespace pelgo::service {

struct Context;

struct InvoiceLine {
  std::string name;
  std::optional<double> quantity, unit_price;  // shown when the quantity is not 1
  double amount = 0;
};

struct InvoiceView {
  std::string code, title, studio, client, invoice_number, currency, status;
  std::vector<InvoiceLine> lines;
  double subtotal = 0, discount = 0, vat = 0;
  std::optional<double> discount_percent, vat_rate;
  std::string tax_label = "Tax";
  money::InvoiceFigures figures;
  money::ScheduleWalk walk;
  std::string due_label = "Balance";  // the next unsettled installment
  double due_now = 0;
  bool shared = false;

  // The client may pay: the invoice was shared, the booking is live and something is owed.
  bool payable() const;
  // Why it may not, as the page says it; empty when it may.
  std::string refusal() const;
};

InvoiceView invoice_view(Context& ctx, const BookingRef& booking);
// Why a booking in `status` takes no payments, as the page says it; empty when it does.
std::string booking_status_refusal(const std::string& status);

// The invoice card of the booking page, with "View & pay" while something is due.
std::string render_invoice_card(const InvoiceView& v);
// The whole invoice, as the checkout page shows it above the payment form.
std::string render_invoice(const InvoiceView& v);

}  // namespace pelgo::service
