#pragma once
// One extra-deliverables invoice of a booking as the client sees it on the gallery site: a card
// on the booking page ("/b/{code}?invoice={id}") with "View & pay" or its receipt state, and
// the invoice above its checkout ("/b/{code}/pay?invoice={id}").
#include <optional>
#include <string>
#include <vector>

#include "galleries/galleries_store.hpp"
#include "money/site/booking_invoice.hpp"

namespace pelgo::service {

struct Context;

// A gallery holding the booking's extra files; `address` is empty while the booking is unpublished.
struct ExtraDelivery {
  std::string gallery, address;
  std::size_t files = 0;
};

struct ExtraInvoiceView {
  InvoiceView booking;  // the booking's names, currency and status
  std::string id, label;
  double price = 0;
  bool paid = false;                   // a free invoice counts as paid
  std::optional<std::string> paid_on;  // YYYY-MM-DD
  std::vector<ExtraDelivery> delivers;

  bool payable() const { return refusal().empty(); }
  // Why the client may not pay, as the page says it; empty when they may.
  std::string refusal() const;
  // The checkout of this invoice.
  std::string pay_address() const;
};

// The booking's invoice `invoice_id`; nothing for an unknown id or another booking's.
std::optional<ExtraInvoiceView> extra_invoice_view(Context& ctx, const BookingRef& booking,
                                                   InvoiceView booking_view, const std::string& invoice_id);

// The card of the booking page.
std::string render_extra_invoice_card(const ExtraInvoiceView& v);
// The invoice as the checkout shows it above the payment form.
std::string render_extra_invoice(const ExtraInvoiceView& v);

}  // namespace pelgo::service
