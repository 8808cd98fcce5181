/*
 * Reads the price part of a booking's body, stores it, recomputes the booking's totals and gives
 * the pricing back as JSON. read_pricing checks the input and throws on the first error without
 * writing, so it has to run before store_pricing. store_pricing hands the change to booking_store
 * first and then computes from what the database holds, so parts the request left alone still
 * count in the totals. In a PricingChange, an unset list means the body did not mention it, while
 * an empty list is a change of its own.
 */
#include "bookings/booking_pricing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bookings/booking_store.hpp"
#include "bookings/catalogue.hpp"
#include "money/money_amounts.hpp"
#include "http/calendar_fields.hpp"
#include "http/http_error.hpp"
#include "http/json_fields.hpp"
#include "core/ids.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

using Json = nlohmann::json;
using money::check_amount;

// Applies to packages, add-ons and quote lines separately, not to their sum.
constexpr std::size_t kMaxLines = 50;
constexpr std::size_t kMaxInstallments = 12;
constexpr double kMaxAmount = 1e12;

std::string quoted(const char* key) { return std::string("'") + key + "'"; }

// Treats a missing key and an explicit null alike. The pointer refers into the body, so the body
// must outlive it.
const Json* present(const Json& body, const char* key) {
  auto it = body.find(key);
  return it == body.end() || it->is_null() ? nullptr : &*it;
}

std::optional<double> amount_field(const Json& body, const char* key,
                                   money::AmountLimits limits = {kMaxAmount, false}) {
  const Json* v = present(body, key);
  if (!v) return std::nullopt;
  return check_amount(*v, quoted(key), limits);
}

// The key must exist, because operator[] on a const Json does not create it; the callers test with
// present() first.
const Json& list_field(const Json& body, const char* key, std::size_t max) {
  const Json& v = body[key];
  if (!v.is_array() || v.size() > max)
    throw HttpError(400, quoted(key) + " must be a list of at most " + std::to_string(max) + " entries");
  return v;
}

// Accepts a plain id or an object with "id" or "_id", where "id" wins if both are texts.
std::string id_of(const Json& entry, const char* key) {
  if (entry.is_string()) return entry.get<std::string>();
  if (entry.is_object())
    for (const char* k : {"id", "_id"})
      if (entry.contains(k) && entry[k].is_string()) return entry[k].get<std::string>();
  throw HttpError(400, quoted(key) + " must list ids");
}

// Finds the quantity of one item in a separate list that is matched by id. No list, or no entry
// for the item, means 1, and the first matching entry wins.
double quantity_in(const Json& body, const char* list_key, const char* id_key, const std::string& id,
                   bool whole) {
  const Json* list = present(body, list_key);
  if (!list) return 1;
  if (!list->is_array()) throw HttpError(400, quoted(list_key) + " must be a list");
  for (const Json& q : *list) {
    // contains() has to come before the lookup, since reading a missing key of a const object is
    // not allowed.
    if (!q.is_object() || !q.contains(id_key) || q[id_key] != id) continue;
    double n = check_amount(q.value("quantity", Json()), "A quantity", {1e6, true});
    // Only packages are held to whole numbers: 2.5 is refused for a package, while an add-on skips
    // this test.
    if (whole && n != std::trunc(n)) throw HttpError(400, "Package quantities must be whole numbers.");
    return n;
  }
  return 1;
}

// Items named by `[{id}]` under `list_key`, else by ids under `ids_key`.
std::optional<std::vector<SoldLine>> sold_lines(Database& db, const std::string& owner, const Json& body,
                                                const char* list_key, const char* ids_key,
                                                const char* qty_key, const char* qty_id_key, bool packages) {
  // The two keys are alternatives and are never merged: when the object list is present, the id
  // list is ignored. With neither, nullopt tells the caller that nothing was sent.
  const char* key = present(body, list_key) ? list_key : present(body, ids_key) ? ids_key : nullptr;
  if (!key) return std::nullopt;
  std::vector<SoldLine> lines;
  for (const Json& entry : list_field(body, key, kMaxLines)) {
    const std::string id = id_of(entry, key);
    auto item = packages ? find_package(db, owner, id) : find_add_on(db, owner, id);
    if (!item) throw HttpError(404, packages ? "Package not found" : "Add-on not found");
    // An item named twice gives one line, and its quantity is not doubled; more than one is
    // expressed through the quantity list.
    if (std::any_of(lines.begin(), lines.end(), [&](const SoldLine& l) { return l.item_id == id; })) continue;
    // Name and price come from the owner's catalogue, so values for them in the body have no
    // effect.
    lines.push_back(
        {item->id, item->name, item->price, quantity_in(body, qty_key, qty_id_key, id, packages)});
  }
  return lines;
}

// The limit counts bytes, so accented letters use up more than one. A required text of only blanks
// is refused, but an accepted text keeps its surrounding blanks.
std::string bounded(const Json& v, const char* what, std::size_t max, bool required) {
  if (v.is_null() && !required) return {};
  if (!v.is_string() || v.get<std::string>().size() > max ||
      (required && v.get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos))
    throw HttpError(400,
                    std::string(what) + " must be a text of 1 to " + std::to_string(max) + " characters");
  return v.get<std::string>();
}

std::vector<QuoteLineIn> quote_lines(const Json& body) {
  std::vector<QuoteLineIn> out;
  for (const Json& q : list_field(body, "quoteLines", kMaxLines)) {
    if (!q.is_object()) throw HttpError(400, "'quoteLines' must list objects");
    QuoteLineIn l;
    l.rule_type = bounded(q.value("ruleType", Json()), "A quote line's 'ruleType'", 40, true);
    l.label = bounded(q.value("label", Json()), "A quote line's 'label'", 200, true);
    // Quantity and unit amount become 0 when their key is missing, but the amount below has no
    // such fallback. An explicit null is passed on to the check as null, because value() only
    // replaces missing keys.
    l.quantity = check_amount(q.value("quantity", Json(0)), "A quote line's 'quantity'", {1e6, false});
    l.unit_amount =
        check_amount(q.value("unitAmount", Json(0)), "A quote line's 'unitAmount'", {kMaxAmount, false});
    // Taken as sent, not worked out from the two fields before it; this is the figure that
    // store_pricing sums.
    l.amount = check_amount(q.value("amount", Json()), "A quote line's 'amount'", {kMaxAmount, false});
    if (q.contains("ruleText") && !q["ruleText"].is_null())
      l.rule_text = bounded(q["ruleText"], "'ruleText'", 500, false);
    out.push_back(std::move(l));
  }
  return out;
}

// "%g" drops trailing zeros, so 99.50 is shown as 99.5 and 100.00 as 100.
std::string percent_text(double p) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", money::round2(p));
  return text;
}

std::vector<InstallmentIn> schedule(const Json& body) {
  std::vector<InstallmentIn> out;
  const Json& plan = list_field(body, "paymentSchedule", kMaxInstallments);
  double sum = 0;
  for (const Json& p : plan) {
    if (!p.is_object()) throw HttpError(400, "'paymentSchedule' must list objects");
    InstallmentIn row;
    row.label = bounded(p.value("label", Json()), "An installment's 'label'", 60, true);
    row.percent = check_amount(p.value("percent", Json()), "An installment's share", {100, true});
    // A missing "dueOn" means fixed_date. A value that is not text becomes empty and is then
    // refused by the check below, instead of raising a JSON type error.
    row.due_on =
        p.value("dueOn", Json("fixed_date")).is_string() ? p.value("dueOn", std::string("fixed_date")) : "";
    if (row.due_on != "immediately" && row.due_on != "event_date" && row.due_on != "delivery_date" &&
        row.due_on != "fixed_date")
      throw HttpError(400, "'dueOn' must be immediately, event_date, delivery_date or fixed_date");
    row.due_date = fields::optional_date(p, "dueDate");
    sum += row.percent;
    out.push_back(std::move(row));
  }
  sum = money::round2(sum);
  // The half point of slack lets rounded shares through: three times 33.33 makes 99.99 and passes,
  // while three times 33 makes 99 and is refused. An empty plan skips the test, so a plan can be
  // emptied.
  if (!out.empty() && std::abs(sum - 100) > 0.5)
    throw HttpError(400, "Shares must add up to 100% — they currently total " + percent_text(sum) + "%.");
  return out;
}

}  // namespace

// The payment schedule is left out on purpose of the sum: it only splits the total, so changing it
// alone must not trigger a recalculation.
bool PricingChange::changes_price() const {
  return packages || add_ons || quote_lines || location_fee || discount_amount || discount_percent ||
         vat_rate || deposit_percent || deposit_amount || client_total || tax_label;
}

PricingChange read_pricing(Database& db, const std::string& owner, const Json& body) {
  PricingChange c;
  c.packages = sold_lines(db, owner, body, "services", "serviceIds", "serviceQuantities", "serviceId", true);
  c.add_ons = sold_lines(db, owner, body, "addOns", "addOnIds", "addOnQuantities", "addOnId", false);
  if (present(body, "quoteLines")) c.quote_lines = quote_lines(body);
  // Uses contains() where the lines above use present(), because null has a meaning here: it asks
  // for an empty plan, while a missing key leaves the schedule unset.
  if (body.contains("paymentSchedule"))
    c.schedule = present(body, "paymentSchedule") ? schedule(body) : std::vector<InstallmentIn>{};
  c.location_fee = amount_field(body, "locationFee");
  c.discount_percent = amount_field(body, "discountPercent", {100, false});
  c.discount_amount = amount_field(body, "discountAmount");
  c.vat_rate = amount_field(body, "vatRate", {100, false});
  c.deposit_percent = amount_field(body, "depositPercent", {100, false});
  if (body.contains("taxLabel")) {
    std::string label = bounded(body["taxLabel"], "'taxLabel'", 40, false);
    c.tax_label = label.empty() ? std::nullopt : std::optional<std::string>(label);
  }
  if (const Json* amounts = present(body, "amounts")) {
    if (!amounts->is_object()) throw HttpError(400, "'amounts' must be an object");
    c.client_total = amount_field(*amounts, "clientTotal");
    c.deposit_amount = amount_field(*amounts, "depositAmount");
    // The discount inside "amounts" is only a fallback for a body with neither discount field at
    // the top level; otherwise it could compete with a percentage sent in the same request.
    if (!c.discount_amount && !c.discount_percent)
      c.discount_amount = amount_field(*amounts, "discountAmount");
  }
  return c;
}

void store_pricing(Database& db, const std::string& booking_id, const PricingChange& c) {
  // Must come before the queries below, which read the new lines and rates back.
  booking_store::write_pricing(db, booking_id, c);
  if (!c.changes_price()) return;

  // The booking's figures, as the booking form computes its quote.
  auto b = db.query_one(
      "SELECT location_fee, discount_amount, discount_percent, vat_rate, deposit_percent, total_amount, "
      "deposit_amount FROM bookings WHERE id = ?",
      {booking_id});
  // Packages and add-ons are rounded line by line before summing: 33.4 * 3 = 100.2 counts as 100.
  // Quote lines add their stored amounts unrounded. COALESCE turns the NULL sum of an empty table
  // into 0.
  double lines = 0;
  for (const char* sql :
       {"SELECT COALESCE(SUM(round(base_price * quantity)), 0) FROM booking_services WHERE booking_id = ?",
        "SELECT COALESCE(SUM(round(price * quantity)), 0) FROM booking_add_ons WHERE booking_id = ?",
        "SELECT COALESCE(SUM(amount), 0) FROM booking_quote_lines WHERE booking_id = ?"})
    lines += db.query_one(sql, {booking_id})->number(0);
  const double subtotal = lines + b->number(0);
  PricingTotals t;
  // A percentage above zero wins over a fixed discount. A fixed one is capped at the subtotal, so
  // 500 off 300 takes away 300 and the net is 0.
  if (b->optional_number(2).value_or(0) > 0)
    t.discount = money::round_units(subtotal * b->number(2) / 100);
  else if (!b->is_null(1))
    t.discount = std::min(b->number(1), subtotal);
  const double net = std::max(0.0, subtotal - t.discount);
  const double rate = b->optional_number(3).value_or(0);
  // Tax is charged after the discount: a subtotal of 1000 less 10% is 900 net, 20% tax adds 180,
  // and the total is 1080.
  t.vat = rate > 0 ? money::round_units(net * rate / 100) : 0;
  // Without anything priced, the total is the one the studio entered.
  t.total = subtotal > 0 ? net + t.vat : c.client_total.value_or(b->number(5));
  // An amount sent in this change comes first, then the stored percentage, then the stored amount.
  // With a total of 1080, 30% gives 324. Fixed amounts are capped at the total, so a stored
  // deposit of 500 shrinks to 400 when the total falls to 400.
  const double deposit_percent = b->optional_number(4).value_or(0);
  if (c.deposit_amount)
    t.deposit = std::min(*c.deposit_amount, t.total);
  else if (deposit_percent > 0)
    t.deposit = money::round_units(t.total * deposit_percent / 100);
  else
    t.deposit = std::min(b->number(6), t.total);
  booking_store::set_totals(db, booking_id, t);
}

// Uses the keys read_pricing accepts, with quantities in lists of their own matched by id, so the
// result can be sent back as a body. Doing so takes package and add-on names and prices from the
// catalogue again, not from this JSON.
Json pricing_json(Database& db, const std::string& booking_id) {
  Json services = Json::array(), service_qty = Json::array(), add_ons = Json::array(),
       add_on_qty = Json::array();
  for (const Row& r :
       db.query("SELECT service_id, name, base_price, quantity FROM booking_services WHERE booking_id = ? "
                "ORDER BY position",
                {booking_id})) {
    services.push_back({{"_id", r.text(0)}, {"name", r.text(1)}, {"basePrice", r.number(2)}});
    service_qty.push_back({{"serviceId", r.text(0)}, {"quantity", r.number(3)}});
  }
  for (const Row& r :
       db.query("SELECT add_on_id, name, price, quantity FROM booking_add_ons WHERE booking_id = ? "
                "ORDER BY position",
                {booking_id})) {
    add_ons.push_back({{"_id", r.text(0)}, {"name", r.text(1)}, {"price", r.number(2)}});
    add_on_qty.push_back({{"addOnId", r.text(0)}, {"quantity", r.number(3)}});
  }
  Json quotes = Json::array();
  for (const Row& r :
       db.query("SELECT rule_type, label, quantity, unit_amount, amount, rule_text FROM booking_quote_lines "
                "WHERE booking_id = ? ORDER BY position",
                {booking_id})) {
    Json q = {{"ruleType", r.text(0)},
              {"label", r.text(1)},
              {"quantity", r.number(2)},
              {"unitAmount", r.number(3)},
              {"amount", r.number(4)}};
    // The key is left out, not sent as null, when the line has no rule text; "dueDate" below works
    // the same way.
    if (!r.is_null(5)) q["ruleText"] = r.text(5);
    quotes.push_back(q);
  }
  Json plan = Json::array();
  for (const Row& r : db.query("SELECT id, label, percent, due_on, due_date FROM booking_installments "
                               "WHERE booking_id = ? ORDER BY position",
                               {booking_id})) {
    Json row = {{"_id", r.text(0)},
                {"id", r.text(0)},
                {"label", r.text(1)},
                {"percent", r.number(2)},
                {"dueOn", r.text(3)}};
    if (!r.is_null(4)) row["dueDate"] = r.text(4);
    plan.push_back(row);
  }
  return {{"serviceIds", services}, {"serviceQuantities", service_qty},
          {"addOnIds", add_ons},    {"addOnQuantities", add_on_qty},
          {"quoteLines", quotes},   {"paymentSchedule", plan}};
}

}  // namespace pelgo::service
