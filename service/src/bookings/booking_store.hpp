#pragma once
// Every change to the booking tables: the booking row and what hangs from it (sold lines,
// quote lines, installments, payments, extra-deliverable invoices). The tables are created
// in bookings.cpp; other modules read them as they need but write them only through here.
// Members and photobook picks keep their writes in booking_members and booking_moments.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bookings/booking_pricing.hpp"
#include "bookings/bookings.hpp"
#include "store/database.hpp"

namespace pelgo::service::booking_store {

// The booking row ------------------------------------------------------------------------
// Throws when `code` is taken (the message names booking_code), so the caller draws another.
void insert(Database& db, const std::string& id, const std::string& owner_id, const std::string& code,
            const BookingDraft& draft, std::int64_t now_ms);
// A new booking with something to pay waits for its deposit ("pending"); one without is "active".
void open(Database& db, const std::string& id);
// An edit: each column to its value (columns from the edit's fixed list, never from a body),
// then an end date no later than the start is dropped.
void edit(Database& db, const std::string& id, const std::vector<std::pair<std::string, Value>>& columns,
          std::int64_t now_ms);
void set_status(Database& db, const std::string& id, const std::string& status, std::int64_t now_ms);
// Moved to a group: the new status, and no longer a cancelled booking waiting to be restored.
void move_to_status(Database& db, const std::string& id, const std::string& status, std::int64_t now_ms);
// Cancelled, remembering the status it had.
void cancel(Database& db, const std::string& id, const std::string& from_status, std::int64_t now_ms);
void remove(Database& db, const std::string& id);

// Pricing ----------------------------------------------------------------------------------
// The sold lines, quote lines, plan and priced fields the change names.
void write_pricing(Database& db, const std::string& id, const PricingChange& change);
void set_totals(Database& db, const std::string& id, const PricingTotals& totals);

// Invoice and payments ----------------------------------------------------------------------
// The booking's invoice number, given on first need: one more than the studio's highest.
std::int64_t invoice_number(Database& db, const std::string& owner_id, const std::string& id);
void mark_invoice_shared(Database& db, const std::string& id, std::int64_t now_ms);
struct PaymentRow {
  std::string id, booking_id, type;
  double amount = 0;
  std::string method;
  std::optional<std::string> note;
};
// Records the payment and adds it to `amount_paid`; a booking waiting for its first money
// ("pending", "awaiting_payment") is confirmed by it.
void add_payment(Database& db, const PaymentRow& payment, std::int64_t now_ms);

// Extra-deliverable invoices ------------------------------------------------------------------
void insert_extra_invoice(Database& db, const std::string& id, const std::string& booking_id,
                          const std::string& label, double price, std::int64_t now_ms);
void set_extra_invoice_price(Database& db, const std::string& invoice_id, double price);
void set_extra_invoice_label(Database& db, const std::string& invoice_id, const std::string& label);
void remove_extra_invoice(Database& db, const std::string& invoice_id);
// Marks an unpaid invoice paid; false when it was paid (or free) already, so two payments
// arriving at once settle it only once.
bool mark_extra_invoice_paid(Database& db, std::int64_t now_ms, const std::string& invoice_id,
                             const std::string& method, const std::optional<std::string>& note);

}  // namespace pelgo::service::booking_store
