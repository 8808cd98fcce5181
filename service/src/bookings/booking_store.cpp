/*
 * Holds the SQL that writes the booking row and its child tables. Nothing here checks who is
 * asking, so a caller has to establish access before passing an id. An update for an id that does
 * not exist changes nothing and raises no error. For a new priced booking the calls build on each
 * other: insert, write_pricing, set_totals, and then open, which reads the total.
 */
#include "bookings/booking_store.hpp"

#include "core/ids.hpp"

namespace pelgo::service::booking_store {
namespace {

template <typename T>
Value opt(const std::optional<T>& v) {
  return v ? Value(*v) : Value(nullptr);
}

}  // namespace

// Values bind by position, so the column list and the value list must change together. d.title is
// bound twice because title and event_title start out equal. Columns left out, such as
// payment_mode and location_fee, take their defaults from the table.
void insert(Database& db, const std::string& id, const std::string& owner_id, const std::string& code,
            const BookingDraft& d, std::int64_t now_ms) {
  db.exec(
      "INSERT INTO bookings (id, owner_id, booking_code, client_id, title, event_title, status, booking_type, "
      "workflow_mode, is_standalone, event_date, event_end_date, event_time, event_end_time, is_all_day, "
      "event_location, headcount, custom_note, total_amount, deposit_percent, deposit_amount, amount_paid, "
      "payment_due_date, calendar_id, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id,
       owner_id,
       code,
       opt(d.client_id),
       d.title,
       d.title,
       d.status,
       d.booking_type,
       d.workflow_mode,
       std::int64_t{d.is_standalone},
       opt(d.event_date),
       opt(d.event_end_date),
       opt(d.event_time),
       opt(d.event_end_time),
       std::int64_t{d.is_all_day},
       opt(d.event_location),
       opt(d.headcount),
       opt(d.custom_note),
       d.total_amount,
       opt(d.deposit_percent),
       d.deposit_amount,
       d.amount_paid,
       opt(d.payment_due_date),
       opt(d.calendar_id),
       now_ms,
       now_ms});
}

// Judges by the stored total_amount, so it has to run after the totals are written; before that, a
// priced booking could open as "active". It replaces whatever status the booking has.
void open(Database& db, const std::string& id) {
  db.exec(
      "UPDATE bookings SET status = CASE WHEN total_amount > 0 THEN 'pending' ELSE 'active' END WHERE id = ?",
      {id});
}

// Columns are written one by one in the given order, so when a column appears twice the later
// value stays; edited_columns relies on this for all-day bookings. The end date is judged after
// all of them, on the final dates: moving the start to 2030-06-12 clears a stored end of
// 2030-06-11. Dates compare as text, which works because YYYY-MM-DD sorts by time.
void edit(Database& db, const std::string& id, const std::vector<std::pair<std::string, Value>>& columns,
          std::int64_t now_ms) {
  for (const auto& [col, v] : columns) db.exec("UPDATE bookings SET " + col + " = ? WHERE id = ?", {v, id});
  // Multi-day only when the end is later than the start.
  db.exec(
      "UPDATE bookings SET event_end_date = NULL WHERE id = ? AND event_end_date IS NOT NULL "
      "AND (event_date IS NULL OR event_end_date <= event_date)",
      {id});
  // Runs even when no column was given, as for an edit of pricing alone.
  db.exec("UPDATE bookings SET updated_at = ? WHERE id = ?", {now_ms, id});
}

void set_status(Database& db, const std::string& id, const std::string& status, std::int64_t now_ms) {
  db.exec("UPDATE bookings SET status = ?, updated_at = ? WHERE id = ?", {status, now_ms, id});
}

void move_to_status(Database& db, const std::string& id, const std::string& status, std::int64_t now_ms) {
  db.exec("UPDATE bookings SET status = ?, cancelled_from_status = NULL, updated_at = ? WHERE id = ?",
          {status, now_ms, id});
}

void cancel(Database& db, const std::string& id, const std::string& from_status, std::int64_t now_ms) {
  db.exec("UPDATE bookings SET status = 'cancelled', cancelled_from_status = ?, updated_at = ? WHERE id = ?",
          {from_status, now_ms, id});
}

// The child tables declare ON DELETE CASCADE on booking_id, so with foreign keys enforced their
// rows go too.
void remove(Database& db, const std::string& id) { db.exec("DELETE FROM bookings WHERE id = ?", {id}); }

// An unset member leaves its data alone, while an empty list deletes the stored lines and adds
// none. Of the discounts, a percent above 0 wins: 10 percent sent with an amount of 50 stores 10
// and NULL. A percent of 0 with an amount of 50 stores 0 and 50, and a percent of 0 alone stores 0
// and NULL.
void write_pricing(Database& db, const std::string& id, const PricingChange& c) {
  auto replace_lines = [&](const char* table, const char* id_col, const char* price_col,
                           const std::vector<SoldLine>& lines) {
    // The old lines go first because (booking_id, position) is the primary key and positions start
    // again at 0.
    db.exec(std::string("DELETE FROM ") + table + " WHERE booking_id = ?", {id});
    for (std::size_t i = 0; i < lines.size(); ++i)
      db.exec(std::string("INSERT INTO ") + table + " (booking_id, position, " + id_col + ", name, " +
                  price_col + ", quantity) VALUES (?, ?, ?, ?, ?, ?)",
              {id, static_cast<std::int64_t>(i), lines[i].item_id, lines[i].name, lines[i].price,
               lines[i].quantity});
  };
  if (c.packages) replace_lines("booking_services", "service_id", "base_price", *c.packages);
  if (c.add_ons) replace_lines("booking_add_ons", "add_on_id", "price", *c.add_ons);
  if (c.quote_lines) {
    db.exec("DELETE FROM booking_quote_lines WHERE booking_id = ?", {id});
    for (std::size_t i = 0; i < c.quote_lines->size(); ++i) {
      const QuoteLineIn& l = (*c.quote_lines)[i];
      db.exec(
          "INSERT INTO booking_quote_lines (booking_id, position, rule_type, label, quantity, unit_amount, amount, "
          "rule_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {id, static_cast<std::int64_t>(i), l.rule_type, l.label, l.quantity, l.unit_amount, l.amount,
           opt(l.rule_text)});
    }
  }
  // Each rewrite gives the installments new ids, so an id kept from an earlier plan no longer
  // finds a row.
  if (c.schedule) {
    db.exec("DELETE FROM booking_installments WHERE booking_id = ?", {id});
    for (std::size_t i = 0; i < c.schedule->size(); ++i) {
      const InstallmentIn& r = (*c.schedule)[i];
      db.exec(
          "INSERT INTO booking_installments (id, booking_id, position, label, percent, due_on, due_date) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)",
          {new_id(), id, static_cast<std::int64_t>(i), r.label, r.percent, r.due_on, opt(r.due_date)});
    }
  }
  auto set = [&](const char* col, const std::optional<double>& v) {
    if (v) db.exec(std::string("UPDATE bookings SET ") + col + " = ? WHERE id = ?", {*v, id});
  };
  set("location_fee", c.location_fee);
  set("vat_rate", c.vat_rate);
  set("deposit_percent", c.deposit_percent);
  // Two levels of optional: the outer one says the body named the label, the inner one is empty
  // when the label is to be cleared.
  if (c.tax_label) db.exec("UPDATE bookings SET tax_label = ? WHERE id = ?", {opt(*c.tax_label), id});
  // A percent discount and a fixed one exclude each other: the one given wins.
  if (c.discount_percent && *c.discount_percent > 0)
    db.exec("UPDATE bookings SET discount_percent = ?, discount_amount = NULL WHERE id = ?",
            {*c.discount_percent, id});
  else if (c.discount_amount)
    db.exec("UPDATE bookings SET discount_amount = ?, discount_percent = 0 WHERE id = ?",
            {*c.discount_amount, id});
  else if (c.discount_percent)
    db.exec("UPDATE bookings SET discount_percent = 0, discount_amount = NULL WHERE id = ?", {id});
}

// Has to follow write_pricing, which sets discount_amount to NULL for a percent discount; the
// computed amount is filled in here and would be lost the other way round. A discount of 0 keeps
// the stored value.
void set_totals(Database& db, const std::string& id, const PricingTotals& t) {
  db.exec(
      "UPDATE bookings SET total_amount = ?, vat_amount = ?, deposit_amount = ?, discount_amount = CASE WHEN ? > 0 "
      "THEN ? ELSE discount_amount END WHERE id = ?",
      {t.total, t.vat, t.deposit, t.discount, t.discount, id});
}

std::int64_t invoice_number(Database& db, const std::string& owner_id, const std::string& id) {
  std::int64_t n = 0;
  // Reading the highest number and storing the next belong in one transaction, or two bookings of
  // a studio could get the same number.
  db.transaction([&] {
    auto r = db.query_one("SELECT invoice_number FROM bookings WHERE id = ?", {id});
    if (r && !r->is_null(0)) {
      n = r->integer(0);
      return;
    }
    // A studio with no numbers yet starts at 1; one whose highest is 7 gets 8.
    n = db.query_one("SELECT COALESCE(MAX(invoice_number), 0) + 1 FROM bookings WHERE owner_id = ?",
                     {owner_id})
            ->integer(0);
    db.exec("UPDATE bookings SET invoice_number = ? WHERE id = ?", {n, id});
  });
  return n;
}

// A value here also locks the price in the booking edit route.
void mark_invoice_shared(Database& db, const std::string& id, std::int64_t now_ms) {
  db.exec("UPDATE bookings SET invoice_shared_at = ? WHERE id = ?", {now_ms, id});
}

void add_payment(Database& db, const PaymentRow& p, std::int64_t now_ms) {
  db.exec(
      "INSERT INTO booking_payments (id, booking_id, type, amount, method, note, recorded_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {p.id, p.booking_id, p.type, p.amount, p.method, opt(p.note), now_ms});
  // Rounding keeps binary fractions from piling up: 0.1 + 0.2 is stored as 0.3. A status other
  // than the two waiting ones stays, so a payment does not revive a cancelled booking.
  db.exec(
      "UPDATE bookings SET amount_paid = round(amount_paid + ?, 2), updated_at = ?, status = CASE WHEN status "
      "IN ('pending', 'awaiting_payment') THEN 'active' ELSE status END WHERE id = ?",
      {p.amount, now_ms, p.booking_id});
}

void insert_extra_invoice(Database& db, const std::string& id, const std::string& booking_id,
                          const std::string& label, double price, std::int64_t now_ms) {
  db.exec(
      "INSERT INTO booking_extra_invoices (id, booking_id, label, price, created_at) VALUES (?, ?, ?, ?, ?)",
      {id, booking_id, label, price, now_ms});
}

void set_extra_invoice_price(Database& db, const std::string& invoice_id, double price) {
  db.exec("UPDATE booking_extra_invoices SET price = ? WHERE id = ?", {price, invoice_id});
}

void set_extra_invoice_label(Database& db, const std::string& invoice_id, const std::string& label) {
  db.exec("UPDATE booking_extra_invoices SET label = ? WHERE id = ?", {label, invoice_id});
}

void remove_extra_invoice(Database& db, const std::string& invoice_id) {
  db.exec("DELETE FROM booking_extra_invoices WHERE id = ?", {invoice_id});
}

bool mark_extra_invoice_paid(Database& db, std::int64_t now_ms, const std::string& invoice_id,
                             const std::string& method, const std::optional<std::string>& note) {
  // The test for unpaid and the update are one statement, so of two calls at once only one changes
  // a row and gets true. An invoice priced at 0 is not changed either.
  return db.exec(
               "UPDATE booking_extra_invoices SET paid = 1, paid_at = ?, method = ?, note = ? "
               "WHERE id = ? AND paid = 0 AND price > 0",
               {now_ms, method, opt(note), invoice_id})
             .changes == 1;
}

}  // namespace pelgo::service::booking_store
