/*
 * Arranges the facts of one payment as document blocks and has render_pdf turn them into a
 * receipt, with amounts written by format_money in the receipt's currency.
 */
#include "money/documents/receipt.hpp"

#include "money/documents/money_text.hpp"
#include "money/documents/pdf_document.hpp"

namespace pelgo::service {

// Any code not listed here, including "other", reads as "Other". The money report uses the same
// labels.
std::string method_label(const std::string& method) {
  if (method == "bank_transfer") return "Bank transfer";
  if (method == "card") return "Card";
  if (method == "cash") return "Cash";
  if (method == "mobile_money") return "Mobile money";
  return "Other";
}

// The balance and paid-to-date figures are printed as given, not worked out from each other, so
// the caller must supply matching values.
std::string receipt_pdf(const ReceiptFacts& f) {
  using K = DocumentBlock::Kind;
  auto money = [&](double x) { return format_money(x, f.currency); };
  return render_pdf({
      {K::Title, "Payment receipt"},
      {K::Text, f.studio_name},
      {K::Heading, "Received from"},
      {K::Text, f.client_name.empty() ? "Client" : f.client_name},
      {K::Row, "Receipt", f.receipt_number},
      {K::Row, "Booking", f.booking_label},
      {K::Row, "Date", f.paid_on},
      {K::Row, "Method", method_label(f.method)},
      {K::Total, "Amount paid", money(f.amount)},
      {K::Heading, "Invoice"},
      {K::Row, "Invoice total", money(f.invoice_total)},
      {K::Row, "Paid to date", money(f.paid_to_date)},
      {K::Total, "Balance", money(f.balance)},
  });
}

}  // namespace pelgo::service
