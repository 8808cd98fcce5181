/*
 * Turns a booking's JSON into money figures, then into payment rows, then into what is still open
 * on those rows. invoice_figures settles the total, schedule_rows splits it, and walk_schedule
 * spreads the paid sum over the rows in order. booking_schedule chains these steps, and
 * receivable_of does the same for a booking that counts for money owed. No state is kept between
 * calls; the current day comes in from the caller.
 */
#include "money/payments_schedule.hpp"

#include <algorithm>

#include "money/money_amounts.hpp"

namespace pelgo::service::money {

namespace {

using Json = nlohmann::json;

double num(const Json& record, const char* field) { return record_number(record, field).value_or(0); }

// Anything but an array gives an empty list, so callers can pass a missing or null field straight
// in.
std::vector<Json> objects_in(const Json& list) {
  std::vector<Json> out;
  if (list.is_array())
    for (const auto& item : list)
      if (item.is_object()) out.push_back(item);
  return out;
}

std::string text_of(const Json& record, const char* field) {
  return record.is_object() && record.contains(field) && record[field].is_string()
             ? record[field].get<std::string>()
             : std::string();
}

// Quantity of a sold item from its quantities list; a missing, zero or negative one sells it once.
double quantity_of(const Json& list, const char* id_key, const std::string& id, bool whole) {
  for (const Json& q : objects_in(list)) {
    if (text_of(q, id_key) != id) continue;
    double n = record_number(q, "quantity").value_or(1);
    // The fraction goes before the sign check: 2.7 sells 2, while 0.5 becomes 0 and so falls back
    // to 1.
    if (whole) n = std::trunc(n);
    return n > 0 ? n : 1;
  }
  return 1;
}

// Sum of the sold items that carry a name (bare ids name nothing to price).
double items_sum(const Json& items, const Json& quantities, const char* id_key, const char* price_key,
                 bool whole) {
  double sum = 0;
  for (const Json& item : objects_in(items)) {
    if (text_of(item, "name").empty()) continue;
    sum += round_units(num(item, price_key) * quantity_of(quantities, id_key, text_of(item, "_id"), whole));
  }
  return sum;
}

std::optional<std::string> due_date_of(const Json& value) {
  auto day = calendar_day(value);
  if (day && std::stoi(day->substr(0, 4)) > 1971) return day;  // earlier dates stand for "none"
  return std::nullopt;
}

}  // namespace

// With a percent set, the stored amount wins only when it is no larger than the share: for a total
// of 1000 at 50%, an amount of 300 gives 300 and one of 700 gives 500. Without a percent the
// amount stands, capped at the total.
double deposit_required(double total, double deposit_percent, double deposit_amount) {
  if (deposit_percent > 0 && deposit_percent <= 100) {
    double share = round_units(total * deposit_percent / 100);
    return deposit_amount > 0 && deposit_amount <= total && deposit_amount <= share ? deposit_amount : share;
  }
  return deposit_amount > 0 ? std::min(deposit_amount, total) : 0;
}

// The booking must be a JSON object, since value() throws on other types. Missing or null fields
// inside it count as nothing.
InvoiceFigures invoice_figures(const Json& b) {
  bool has_packages = false;
  for (const Json& p : objects_in(b.value("serviceIds", Json())))
    if (!text_of(p, "name").empty()) has_packages = true;
  double packages = items_sum(b.value("serviceIds", Json()), b.value("serviceQuantities", Json()),
                              "serviceId", "basePrice", true);
  // No named package means there is nothing to price by item, so the booking's own base price
  // stands in, or its stored total when it has no base price.
  if (!has_packages) {
    double price = record_number(b, "basePrice").value_or(num(b, "totalAmount"));
    packages = price > 0 ? price : 0;
  }
  // The presence of addOnIds decides, not its content: an empty list there still keeps addOns from
  // being read.
  const Json& add_on_list = b.contains("addOnIds") ? b["addOnIds"] : b.value("addOns", Json());
  double add_ons = items_sum(add_on_list, b.value("addOnQuantities", Json()), "addOnId", "price", false);
  double quotes = 0;
  for (const Json& q : objects_in(b.value("quoteLines", Json()))) {
    double amount = num(q, "amount");
    if (amount > 0 && !text_of(q, "label").empty()) quotes += amount;
  }
  double fee = std::max(0.0, num(b, "locationFee"));
  double vat = std::max(0.0, num(b, "vatAmount"));
  double gross = packages + add_ons + quotes + fee;

  // A stored discount amount goes before the percent, which is taken of the gross sum before VAT.
  double stored_discount = num(b, "discountAmount"), discount_percent = num(b, "discountPercent");
  double discount = stored_discount > 0    ? stored_discount
                    : discount_percent > 0 ? round_units(gross * discount_percent / 100)
                                           : 0;
  // A stored total above the discounted sum was saved before the discount: the sum wins.
  double parts = gross - discount;
  double t = std::max(0.0, num(b, "totalAmount"));
  double d = std::max(0.0, parts + vat);
  // Without a discount a positive stored total is kept. With parts of 900 after a discount of 100
  // and VAT of 50, a stored 1000 gives way to 950, while a stored 920 stays 920.
  double total = discount > 0 ? (t > d && t >= parts - 1 ? d : t > 0 ? t : d) : (t > 0 ? t : d);

  InvoiceFigures f;
  f.total = total;
  f.deposit = deposit_required(total, num(b, "depositPercent"), num(b, "depositAmount"));
  f.paid = std::max(0.0, num(b, "amountPaid"));
  f.balance = std::max(0.0, total - f.paid);
  return f;
}

std::vector<ScheduleRow> schedule_rows(const Json& b, double total, double deposit) {
  std::vector<Json> plan = objects_in(b.value("paymentSchedule", Json()));
  std::vector<ScheduleRow> rows;
  if (!plan.empty()) {
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const Json& p = plan[i];
      double share = std::max(0.0, record_number(p, "percent").value_or(0));
      const std::string due_on = text_of(p, "dueOn");
      ScheduleRow row;
      std::string label = text_of(p, "label");
      bool blank = label.find_first_not_of(" \t\n") == std::string::npos;
      row.label = blank ? "Installment " + std::to_string(i + 1) : label;
      row.amount = round_units(total * share / 100);
      // A row due immediately gets no date, and an unknown dueOn value falls back to the row's own
      // dueDate. A row without a date can't become overdue.
      if (due_on == "event_date")
        row.due_date = due_date_of(b.value("eventDate", Json()));
      else if (due_on == "delivery_date")
        row.due_date = due_date_of(b.value("deliveryDate", Json()));
      else if (due_on != "immediately")
        row.due_date = due_date_of(p.value("dueDate", Json()));
      rows.push_back(std::move(row));
    }
    // The last row ignores its own percent and takes the rest, so rounding can't lose money: three
    // rows of 33% on 100 become 33, 33 and 34. When the earlier rows already exceed the total, it
    // stops at 0.
    double before = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) before += rows[i].amount;
    rows.back().amount = std::max(0.0, total - before);
    return rows;
  }
  auto due = due_date_of(b.value("paymentDueDate", Json()));
  // A deposit equal to the total leaves no balance to split off, so it becomes one full payment.
  // The deposit row carries no due date; the booking's date belongs to the balance.
  if (deposit > 0 && deposit < total) {
    rows.push_back({"Deposit", deposit});
    rows.push_back({"Balance", total - deposit, due});
  } else {
    rows.push_back({"Full payment", total, due});
  }
  return rows;
}

// Works on running sums. With rows of 300 and 700 and 400 paid, the first is settled at 300, and
// the second reaches 1000 with 600 outstanding and becomes next_index. Once all rows are settled,
// next_index stays empty.
ScheduleWalk walk_schedule(std::vector<ScheduleRow> rows, double paid, const std::string& today) {
  ScheduleWalk walk;
  double sum = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ScheduleRow& row = rows[i];
    // Rounded at each step so that floating-point residue doesn't leave a fully paid row
    // unsettled.
    sum = round2(sum + row.amount);
    row.outstanding = std::min(row.amount, std::max(0.0, round2(sum - paid)));
    row.settled = sum <= paid;
    // YYYY-MM-DD dates sort as text, so a plain string comparison works. A row due today is not
    // overdue yet.
    row.overdue = row.outstanding > 0 && row.due_date && *row.due_date < today;
    if (!row.settled && !walk.next_index) walk.next_index = i;
    walk.any_overdue = walk.any_overdue || row.overdue;
  }
  walk.rows = std::move(rows);
  return walk;
}

ScheduleWalk booking_schedule(const Json& booking, const std::string& today) {
  InvoiceFigures f = invoice_figures(booking);
  return walk_schedule(schedule_rows(booking, f.total, f.deposit), f.paid, today);
}

bool is_active_booking(const Json& b) {
  const std::string status = text_of(b, "status");
  return !status.empty() && status != "cancelled" && status != "pending_studio_approval" &&
         status != "declined";
}

// The status check comes first, so a booking without a status is turned away before any figures
// are read.
std::optional<Receivable> receivable_of(const Json& b, const std::string& today) {
  if (!is_active_booking(b)) return std::nullopt;
  InvoiceFigures f = invoice_figures(b);
  if (!(f.balance > 0)) return std::nullopt;
  ScheduleWalk walk = walk_schedule(schedule_rows(b, f.total, f.deposit), f.paid, today);
  Receivable r;
  r.id = text_of(b, "_id").empty() ? text_of(b, "id") : text_of(b, "_id");
  const Json client = b.value("clientId", Json());
  // clientId may hold the client's record or only its id; a clientName on the booking itself
  // replaces the record's name below.
  if (client.is_object()) {
    if (client.contains("_id") && client["_id"].is_string()) r.client_id = client["_id"].get<std::string>();
    if (client.contains("name") && client["name"].is_string())
      r.client_name = client["name"].get<std::string>();
  } else if (client.is_string()) {
    r.client_id = client.get<std::string>();
  }
  if (!text_of(b, "clientName").empty()) r.client_name = text_of(b, "clientName");
  r.booking_label = !text_of(b, "title").empty()        ? text_of(b, "title")
                    : !text_of(b, "eventTitle").empty() ? text_of(b, "eventTitle")
                                                        : "Project";
  r.amount_due = f.balance;
  // The date is that of the first unsettled row and stays empty when that row has none, as with an
  // unpaid deposit.
  if (walk.next_index) r.due_date = walk.rows[*walk.next_index].due_date;
  r.is_overdue = walk.any_overdue;
  r.status = text_of(b, "status");
  return r;
}

}  // namespace pelgo::service::money
