#pragma once
// The receipt a client gets for a payment: who paid whom, for which booking, how much, by
// which method, and what is left to pay.
#include <string>

namespace pelgo::service {

struct ReceiptFacts {
  std::string studio_name;
  std::string client_name;
  std::string booking_label;
  std::string receipt_number;
  std::string paid_on;  // YYYY-MM-DD
  std::string method;
  std::string currency;
  double amount = 0;
  double invoice_total = 0;
  double paid_to_date = 0;
  double balance = 0;
};

std::string receipt_pdf(const ReceiptFacts& facts);
// "Cash", "Bank transfer", … for a method code.
std::string method_label(const std::string& method);

}  // namespace pelgo::service
