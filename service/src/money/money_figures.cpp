/*
 * Computes money figures purely from a Ledger already in memory; nothing here reads a database or
 * the clock, so "today" is whatever the ledger carries. The ledger_* functions turn raw records
 * into checked ones, and the private helpers then pick them by day and group them.
 * dashboard_figures and report_sums build their JSON answers from those helpers. allocate_payment
 * stands apart and works on a single payment and its rules. Sums are rounded with round2 so that
 * binary fractions don't leak into the answers.
 */
#include "money/money_figures.hpp"

#include <algorithm>
#include <map>

#include "money/money_amounts.hpp"
#include "money/payments_schedule.hpp"
#include "http/http_error.hpp"

namespace pelgo::service::money {

namespace {

using Json = nlohmann::json;

// A missing key, a null and a value of another type all come back as nullopt. The contains check
// must come first, because operator[] on a const Json may not be used with an absent key.
std::optional<std::string> optional_text(const Json& record, const char* field) {
  if (record.contains(field) && record[field].is_string()) return record[field].get<std::string>();
  return std::nullopt;
}

// Plain string comparison gives calendar order only because both sides are zero-padded YYYY-MM-DD:
// "2024-02-09" sorts before "2024-02-10".
bool within(const std::string& day, const DateRange& range) { return day >= range.from && day <= range.to; }

bool keeps(const std::vector<std::string>& filter, const std::string& value) {
  return filter.empty() || std::find(filter.begin(), filter.end(), value) != filter.end();
}

// Unlike keeps, an empty list matches nothing here, so a section has to be named to appear.
bool includes(const ReportFilter& f, const char* section) {
  return std::find(f.include.begin(), f.include.end(), section) != f.include.end();
}

// Adds unrounded and rounds once at the end, which removes binary drift: 0.1 + 0.2 adds up to
// 0.30000000000000004 and is returned as 0.3.
template <class T, class Pick>
double sum_of(const std::vector<T>& items, Pick pick) {
  double s = 0;
  for (const T& t : items) s += pick(t);
  return round2(s);
}

// Bookings for which receivable_of yields nothing are skipped, so the size of the result is the
// number of bookings that count as receivable.
std::vector<Receivable> receivables(const Ledger& ledger) {
  std::vector<Receivable> out;
  for (const Json& b : ledger.bookings)
    if (auto r = receivable_of(b, ledger.today)) out.push_back(*r);
  return out;
}

// Unknown client and due date are left out of the object rather than written as null; an empty
// status reads as "pending".
Json receivable_json(const Receivable& r) {
  Json j = {{"id", r.id},
            {"bookingLabel", r.booking_label},
            {"amountDue", r.amount_due},
            {"isOverdue", r.is_overdue},
            {"status", r.status.empty() ? "pending" : r.status}};
  if (r.client_id) j["clientId"] = *r.client_id;
  if (r.client_name) j["clientName"] = *r.client_name;
  if (r.due_date) j["dueDate"] = *r.due_date;
  return j;
}

// Per client (bookings without one under "Unassigned client"), largest amount due first.
Json by_client(const std::vector<Receivable>& owed) {
  // The map iterates by client id, so the order of first appearance is kept separately; the stable
  // sort below then leaves clients with equal totals in ledger order.
  std::vector<std::string> order;
  std::map<std::string, Json> groups;
  for (const Receivable& r : owed) {
    // Bookings without a client share the empty key and so form a single group.
    const std::string key = r.client_id.value_or("");
    auto [it, fresh] = groups.try_emplace(key, Json::object());
    Json& g = it->second;
    if (fresh) {
      order.push_back(key);
      if (r.client_id) g["clientId"] = *r.client_id;
      g["clientName"] = r.client_name && !r.client_name->empty() ? *r.client_name : "Unassigned client";
      g["totalDue"] = 0.0;
      g["bookingCount"] = 0;
      g["overdueAmount"] = 0.0;
      g["bookings"] = Json::array();
    }
    g["totalDue"] = round2(g["totalDue"].get<double>() + r.amount_due);
    if (r.is_overdue) g["overdueAmount"] = round2(g["overdueAmount"].get<double>() + r.amount_due);
    g["bookingCount"] = g["bookingCount"].get<int>() + 1;
    g["bookings"].push_back(receivable_json(r));
  }
  std::vector<Json> list;
  // Groups that owe nothing in total are dropped. Each key in order was inserted above, so the
  // lookup never creates an entry.
  for (const auto& key : order)
    if (groups[key]["totalDue"].get<double>() > 0) list.push_back(groups[key]);
  std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
    return a["totalDue"].get<double>() > b["totalDue"].get<double>();
  });
  return list;
}

std::vector<LedgerPayment> payments_in(const Ledger& l, const DateRange& range) {
  std::vector<LedgerPayment> out;
  for (const auto& p : l.payments)
    if (within(p.paid_on, range)) out.push_back(p);
  return out;
}

std::vector<LedgerExpense> expenses_in(const Ledger& l, const DateRange& range) {
  std::vector<LedgerExpense> out;
  for (const auto& e : l.expenses)
    if (within(e.occurred_on, range)) out.push_back(e);
  return out;
}

// Groups by category id, largest amount first. An expense whose category is not in the list keeps
// the fallback name and gets no categoryId.
Json spend_by_category(const std::vector<LedgerExpense>& expenses, const Json& categories) {
  std::vector<std::string> order;
  std::map<std::string, Json> by_id;
  for (const auto& e : expenses) {
    const std::string key = e.category_id.value_or("");
    auto [it, fresh] = by_id.try_emplace(key, Json::object());
    // The category is looked up only when its group is created; later expenses of the group just
    // add their amount.
    if (fresh) {
      order.push_back(key);
      it->second["categoryName"] = "Uncategorized";
      for (const Json& c : categories)
        if (e.category_id && c.value("id", "") == *e.category_id) {
          it->second["categoryId"] = c["id"];
          it->second["categoryName"] = c.value("name", "Uncategorized");
          if (c.contains("color") && c["color"].is_string()) it->second["categoryColor"] = c["color"];
        }
      it->second["amount"] = 0.0;
    }
    it->second["amount"] = round2(it->second["amount"].get<double>() + e.amount);
  }
  std::vector<Json> list;
  list.reserve(order.size());
  for (const auto& key : order) list.push_back(by_id[key]);
  std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
    return a["amount"].get<double>() > b["amount"].get<double>();
  });
  return list;
}

}  // namespace

// Percentages are taken from the whole payment, not from what earlier rules left, and each share
// is capped by the remainder. For a payment of 100 with rules 0.3, fixed 50 and 0.5, the shares
// are 30, 50 and 20: the last rule wants 50 but finds only 20. Rule order therefore decides who
// goes short, and a remainder no rule takes is not in the result.
std::vector<Allocation> allocate_payment(double amount, const Json& rules, bool first_payment) {
  double left = check_amount(amount, "The payment");
  std::vector<Allocation> out;
  for (const Json& r : rules) {
    // A rule without the key counts as inactive, and an inactive rule is skipped before its value
    // is checked.
    if (!r.value("active", false)) continue;
    if (r.value("trigger", "") == "first_payment" && !first_payment) continue;
    double wanted = r.value("amount_type", "") == "percentage"
                        ? round2(amount * check_amount(r.value("value", Json()), "A rule's share", {1.0}))
                        : check_amount(r.value("value", Json()), "A rule's amount");
    double take = std::min(wanted, left);
    // Once nothing is left, later rules add no entry, though their values are still checked.
    if (take > 0) {
      out.push_back({r.value("id", ""), r.value("bucket_id", ""), take});
      // Rounding keeps the remainder in whole cents; 0.3 - 0.1 would otherwise leave
      // 0.19999999999999998.
      left = round2(left - take);
    }
  }
  return out;
}

// A missing amount or day is passed on as null for the check to judge instead of defaulting to 0.
// The fallback "other" covers an absent method only; value() throws on a key that holds null.
LedgerPayment ledger_payment(const Json& r) {
  LedgerPayment p;
  p.amount = check_amount(r.value("amount", Json()), "A payment's amount");
  p.paid_on = day_of(r.value("paidOn", Json()), "A payment");
  p.method = r.value("method", "other");
  p.client_id = optional_text(r, "clientId");
  p.booking_id = optional_text(r, "bookingId");
  return p;
}

LedgerExpense ledger_expense(const Json& r) {
  LedgerExpense e;
  e.amount = check_amount(r.value("amount", Json()), "An expense's amount");
  e.occurred_on = day_of(r.value("occurred_on", Json()), "An expense");
  e.scope = r.value("scope", "studio");
  e.category_id = optional_text(r, "category_id");
  return e;
}

// A movement without a type counts as a credit.
Movement ledger_movement(const Json& r) {
  return {r.value("type", "credit"), check_amount(r.value("amount", Json()), "A bucket movement's amount"),
          day_of(r.value("created_at", Json()), "A bucket movement")};
}

// The range limits payments and expenses only. Bucket balances and receivables are taken from the
// ledger as they stand, so changing the range doesn't move them.
Json dashboard_figures(const Ledger& l, const DateRange& range) {
  auto payments = payments_in(l, range);
  auto expenses = expenses_in(l, range);
  Json months = Json::array();
  // A month without payments still gets an entry of 0. The first and last months hold only
  // payments inside the range, since the list was cut to it beforehand.
  for (const std::string& month : months_between(range.from, range.to)) {
    double amount = 0;
    for (const auto& p : payments)
      if (p.paid_on.compare(0, 7, month) == 0) amount += p.amount;
    months.push_back({{"month", month}, {"amount", round2(amount)}});
  }
  double collected = sum_of(payments, [](const LedgerPayment& p) { return p.amount; });
  double spent = sum_of(expenses, [](const LedgerExpense& e) { return e.amount; });
  // Whatever isn't scoped "booking" counts as studio spending; spentOnJobs is the difference, so
  // the two parts add up to spentInPeriod.
  double studio =
      sum_of(expenses, [](const LedgerExpense& e) { return e.scope != "booking" ? e.amount : 0.0; });
  Json buckets = Json::array();
  for (const Json& b : l.buckets)
    buckets.push_back({{"bucketId", b.value("id", "")},
                       {"bucketName", b.value("name", "Bucket")},
                       {"bucketColor", b.value("color", "")},
                       {"balance", check_amount(b.value("balance", Json(0)), "A bucket's balance")}});
  auto owed = receivables(l);
  double total = 0, overdue = 0;
  int overdue_count = 0;
  for (const auto& r : owed) {
    total += r.amount_due;
    // The comma operator puts both updates under the one condition.
    if (r.is_overdue) overdue += r.amount_due, ++overdue_count;
  }
  return {{"rangeCollected", collected},
          {"collectedByMonth", months},
          {"spentInPeriod", spent},
          {"spentStudio", studio},
          {"spentOnJobs", round2(spent - studio)},
          {"spentByCategory", spend_by_category(expenses, l.categories)},
          {"netCash", round2(collected - spent)},
          {"allocationBuckets", buckets},
          {"totalReceivable", round2(total)},
          {"overdueReceivable", round2(overdue)},
          {"overdueCount", overdue_count},
          {"currentReceivable", round2(total - overdue)},
          {"currentCount", static_cast<int>(owed.size()) - overdue_count},
          {"receivableBookingCount", owed.size()},
          {"clientReceivables", by_client(owed)}};
}

// Comparing optionals means a payment without a client never matches when a client is asked for.
std::vector<LedgerPayment> report_payments(const Ledger& l, const DateRange& range, const ReportFilter& f) {
  std::vector<LedgerPayment> out;
  for (const auto& p : payments_in(l, range))
    if (keeps(f.methods, p.method) && (!f.client_id || p.client_id == f.client_id)) out.push_back(p);
  return out;
}

// The scope test compares two booleans: "job" keeps expenses scoped "booking", while "studio"
// keeps the rest. Expense records carry no client, so the client filter has no effect here.
std::vector<LedgerExpense> report_expenses(const Ledger& l, const DateRange& range, const ReportFilter& f) {
  std::vector<LedgerExpense> out;
  for (const auto& e : expenses_in(l, range))
    if (keeps(f.categories, e.category_id.value_or("")) &&
        (f.scope == "all" || (f.scope == "job") == (e.scope == "booking")))
      out.push_back(e);
  return out;
}

// Only the requested sections become keys of the answer, so a reader must expect the others to be
// absent.
Json report_sums(const Ledger& l, const DateRange& range, const ReportFilter& f) {
  if (f.include.empty()) throw HttpError(400, "Choose at least one section to include.");
  Json out = Json::object();
  if (includes(f, "income")) {
    auto paid = report_payments(l, range, f);
    Json by_method = Json::object();
    // The first payment of a method starts from the 0.0 default: cash payments of 40 and 60.5 give
    // 40, then 100.5.
    for (const auto& p : paid) by_method[p.method] = round2(by_method.value(p.method, 0.0) + p.amount);
    out["income"] = {{"total", sum_of(paid, [](const LedgerPayment& p) { return p.amount; })},
                     {"count", paid.size()},
                     {"byMethod", by_method}};
  }
  if (includes(f, "expenses")) {
    auto spent = report_expenses(l, range, f);
    Json by_category = Json::object();
    for (const auto& e : spent) {
      const std::string key = e.category_id.value_or("");
      by_category[key] = round2(by_category.value(key, 0.0) + e.amount);
    }
    out["expenses"] = {{"total", sum_of(spent, [](const LedgerExpense& e) { return e.amount; })},
                       {"count", spent.size()},
                       {"byCategory", by_category}};
  }
  // Honours the client filter but not the range, because a debt is counted as of the ledger's day.
  if (includes(f, "outstanding")) {
    std::vector<Receivable> owed;
    for (const auto& r : receivables(l))
      if (!f.client_id || r.client_id == f.client_id) owed.push_back(r);
    out["outstanding"] = {
        {"total", sum_of(owed, [](const Receivable& r) { return r.amount_due; })},
        {"count", owed.size()},
        {"overdue", sum_of(owed, [](const Receivable& r) { return r.is_overdue ? r.amount_due : 0.0; })}};
  }
  if (includes(f, "buckets")) {
    // The balance is the stored one, whatever the range, while credited and withdrawn cover
    // movements inside it. A type other than "credit" counts as withdrawn.
    double balance = 0, credited = 0, withdrawn = 0;
    for (const Json& b : l.buckets) balance += b.value("balance", 0.0);
    for (const auto& m : l.movements) {
      if (!within(m.day, range)) continue;
      (m.type == "credit" ? credited : withdrawn) += m.amount;
    }
    out["buckets"] = {
        {"balance", round2(balance)}, {"credited", round2(credited)}, {"withdrawn", round2(withdrawn)}};
  }
  return out;
}

}  // namespace pelgo::service::money
