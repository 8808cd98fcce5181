/*
 * Serves the money dashboard, the downloadable report, its settings and its e-mail over HTTP.
 * Handlers check their input, have load_ledger gather the owner's records into one in-memory
 * ledger, and pass that to the figure or document code, so computing figures needs no further
 * queries. Settings live in one row per owner, created on first write; until then report_settings
 * answers defaults. The handlers hold the context and outbox by reference, so both must outlive
 * the router.
 */
#include "money/money_reports.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>
#include <sstream>

#include "people/accounts.hpp"
#include "money/money_amounts.hpp"
#include "money/money_buckets.hpp"
#include "money/money_expenses.hpp"
#include "money/payments.hpp"
#include "core/context.hpp"
#include "money/documents/base64.hpp"
#include "money/documents/money_report.hpp"
#include "http/json_fields.hpp"
#include "messages/outbox.hpp"
#include "store/database.hpp"

namespace pelgo::service {

namespace {

// The date part of an ISO timestamp in UTC, so the day changes at midnight UTC and not at the
// studio's local midnight.
std::string today_of(Context& ctx) { return iso8601_utc(ctx.clock.now_ms()).substr(0, 10); }

// Empty items vanish, so "cash,,card" gives two entries, and an absent parameter gives an empty
// list. Items aren't trimmed: a space after a comma stays part of the value.
std::vector<std::string> comma_list(const std::optional<std::string>& text) {
  std::vector<std::string> out;
  if (!text) return out;
  std::stringstream in(*text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// Names for the report's rows: bookings, clients and categories by id.
Json labels_of(const money::Ledger& l) {
  Json labels = {{"bookings", Json::object()}, {"clients", Json::object()}, {"categories", Json::object()}};
  for (const Json& b : l.bookings) {
    // The label falls back from title to eventTitle to "Project", so a booking never shows up
    // blank.
    std::string label = b.value("title", "");
    if (label.empty()) label = b.value("eventTitle", "");
    labels["bookings"][b.value("_id", "")] = label.empty() ? "Project" : label;
    // operator[] on a const Json needs the key to exist, so each booking must carry clientId, if
    // only as null. A value that isn't an object adds no client name.
    if (b["clientId"].is_object())
      labels["clients"][b["clientId"].value("_id", "")] = b["clientId"].value("name", "");
  }
  for (const Json& c : l.categories) labels["categories"][c.value("id", "")] = c.value("name", "");
  return labels;
}

// Both ends pass through day_of before they are compared, so the string comparison sees uniform
// days. A range of one single day is accepted.
money::DateRange checked_range(const std::optional<std::string>& from, const std::optional<std::string>& to) {
  if (!from || !to) throw HttpError(400, "'from' and 'to' are required");
  money::DateRange r{money::day_of(*from, "'from'"), money::day_of(*to, "'to'")};
  if (r.from > r.to) throw HttpError(400, "Pick a start date before the end date.");
  return r;
}

// Uses the account's own name when no studio name is set, and an empty string when the account
// isn't found.
std::string studio_name(Context& ctx, const std::string& owner_id) {
  auto a = ctx.accounts.find(owner_id);
  return a ? (a->studio_name.empty() ? a->name : a->studio_name) : "";
}

// Also the starting point for the PATCH and e-mail handlers, which read its keys; an owner without
// a row gets disabled, no recipients and a null last_sent_period.
Json report_settings(Context& ctx, const std::string& owner_id) {
  auto r = ctx.db.query_one(
      "SELECT enabled, recipients, last_sent_period FROM money_report_settings WHERE owner_id = ?",
      {owner_id});
  auto account = ctx.accounts.find(owner_id);
  // Holds the current month at first; the arithmetic below steps it back by one.
  std::string last_month = today_of(ctx).substr(0, 7);
  // The month before this one.
  int y = std::stoi(last_month.substr(0, 4)), m = std::stoi(last_month.substr(5, 2)) - 1;
  // January wraps into the previous year: for 2025-01 the month becomes 0, then 12, and the year
  // 2024, giving "2024-12".
  if (m == 0) m = 12, --y;
  char month[32];
  std::snprintf(month, sizeof month, "%04d-%02d", y, m);
  return {{"enabled", r ? r->integer(0) != 0 : false},
          {"recipients", r ? Json::parse(r->text(1)) : Json::array()},
          {"owner_email", account ? account->email : ""},
          {"last_month", month},
          {"last_sent_period", r && !r->is_null(2) ? Json(r->text(2)) : Json(nullptr)}};
}

// Up to 5 extra addresses, trimmed and lower-cased; the owner's own and repeats are dropped.
Json checked_recipients(const Json& list, const std::string& owner_email) {
  if (!list.is_array()) throw HttpError(400, "'recipients' must be a list of e-mail addresses");
  static const std::regex kEmail(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  Json out = Json::array();
  for (const Json& item : list) {
    if (!item.is_string()) throw HttpError(400, "'recipients' must be a list of e-mail addresses");
    std::string e = item.get<std::string>();
    // With only blanks both searches return npos: the first erase clears the string and the
    // second, at npos + 1 = 0, does nothing. The empty result then fails the pattern and is
    // refused.
    e.erase(0, e.find_first_not_of(" \t"));
    e.erase(e.find_last_not_of(" \t") + 1);
    // The unsigned char parameter matters, since tolower is undefined for negative values, which
    // bytes outside ASCII can be in a plain char.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!std::regex_match(e, kEmail))
      throw HttpError(400, "That doesn't look like an email address", {}, {{"value", e}});
    // The owner is left out because the report e-mail puts that address first on its own.
    if (e == owner_email || std::find(out.begin(), out.end(), Json(e)) != out.end()) continue;
    out.push_back(e);
  }
  // Counted after owner and repeats are dropped, so seven entries holding the owner's address and
  // one repeat still pass as five.
  if (out.size() > 5) throw HttpError(400, "'recipients' may hold at most 5 addresses");
  return out;
}

}  // namespace

// Loads the owner's whole history; today is only stored in the ledger, and cutting to a range is
// left to the figures. A stored record that fails its check makes the whole load throw.
money::Ledger load_ledger(Context& ctx, const std::string& owner_id, const std::string& today) {
  money::Ledger l;
  l.today = today;
  // Payments have no owner of their own in this query; ownership comes from the joined booking.
  // Standalone bookings are not excluded here, so their payments count as income.
  for (const Row& r :
       ctx.db.query("SELECT p.amount, p.recorded_at, p.method, b.client_id, b.id FROM booking_payments p "
                    "JOIN bookings b ON b.id = p.booking_id WHERE b.owner_id = ? ORDER BY p.recorded_at",
                    {owner_id})) {
    // Built in the record shape ledger_payment expects, so database rows pass the same checks; it
    // also cuts the timestamp down to its day.
    Json p = {{"amount", r.number(0)},
              {"paidOn", iso8601_utc(r.integer(1))},
              {"method", r.text(2)},
              {"bookingId", r.text(4)}};
    if (!r.is_null(3)) p["clientId"] = r.text(3);
    l.payments.push_back(money::ledger_payment(p));
  }
  for (const Json& e : list_expenses(ctx.db, owner_id)) l.expenses.push_back(money::ledger_expense(e));
  l.categories = list_categories(ctx.db, owner_id);
  l.buckets = list_buckets(ctx.db, owner_id);
  for (const Json& m : list_movements(ctx.db, owner_id, std::nullopt))
    l.movements.push_back(money::ledger_movement(m));
  // Standalone bookings are left out, so they never appear as receivables or among the booking
  // labels. Each booking costs its own booking_with_plan call, so loading time grows with their
  // number.
  for (const Row& r :
       ctx.db.query("SELECT id FROM bookings WHERE owner_id = ? AND is_standalone = 0 ORDER BY created_at",
                    {owner_id}))
    l.bookings.push_back(booking_with_plan(ctx, r.text(0), owner_id));
  return l;
}

// The migration runs before the routes are added, so the table exists by the time a handler
// queries it. The '[]' default matters: a row first created by the e-mail route has no recipients
// set, and report_settings parses that column as JSON.
void register_money_report_routes(Router& router, Context& ctx, Outbox& outbox) {
  ctx.db.migrate(
      {"money_reports",
       {"CREATE TABLE money_report_settings (owner_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE "
        "CASCADE, enabled INTEGER NOT NULL DEFAULT 0, recipients TEXT NOT NULL DEFAULT '[]', "
        "last_sent_period TEXT)"}});

  // Cash basis over the range (default: the last 6 months to today).
  router.get("/money/dashboard", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string today = today_of(ctx);
    auto from = call.query("from"), to = call.query("to");
    // Five months back plus the current one make six. On 2025-03-15 the month becomes -2, then 10
    // with the year 2024, so the range starts on 2024-10-01. The start is counted from today even
    // if only 'to' is given.
    if (!from) {
      int y = std::stoi(today.substr(0, 4)), m = std::stoi(today.substr(5, 2)) - 5;
      if (m <= 0) m += 12, --y;
      char first[32];
      std::snprintf(first, sizeof first, "%04d-%02d-01", y, m);
      from = first;
    }
    money::DateRange range = checked_range(from, to.value_or(today));
    Json d = money::dashboard_figures(load_ledger(ctx, me, today), range);
    d["period"] = range.from + ".." + range.to;
    d["periodLabel"] = range.from + " to " + range.to;
    d["collectedInPeriod"] = d["rangeCollected"];
    d["asOf"] = today;
    reply_json(call.res, 200, d);
  });

  router.get("/money/report", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    ReportRequest r;
    r.range = checked_range(call.query("from"), call.query("to"));
    r.filter.include = comma_list(call.query("include"));
    // Section names are checked before the ledger is loaded, so a typo costs no queries.
    for (const auto& s : r.filter.include)
      if (s != "income" && s != "expenses" && s != "outstanding" && s != "buckets")
        throw HttpError(400, "'include' names an unknown section: " + s);
    r.filter.methods = comma_list(call.query("methods"));
    r.filter.categories = comma_list(call.query("categories"));
    r.filter.scope = call.query("scope").value_or("all");
    if (r.filter.scope != "all" && r.filter.scope != "studio" && r.filter.scope != "job")
      throw HttpError(400, "'scope' must be all, studio or job");
    // An empty clientId means no client filter; stored as a value, it would match only records
    // whose client id is empty.
    if (auto client = call.query("clientId"); client && !client->empty()) r.filter.client_id = client;
    const std::string format = call.query("format").value_or("both");
    if (format != "both" && format != "pdf" && format != "csv")
      throw HttpError(400, "'format' must be both, pdf or csv");
    // "both" differs from each of the compared words, so it switches both flags on.
    r.pdf = format != "csv";
    r.csv = format != "pdf";
    r.studio_name = studio_name(ctx, me);
    r.currency = studio_currency(ctx, me);
    money::Ledger ledger = load_ledger(ctx, me, today_of(ctx));
    Json files = Json::array();
    // Labels come from the same ledger as the rows, so names and figures reflect one load. File
    // contents are base64 because JSON strings can't carry raw binary such as a PDF.
    for (const auto& f : money_report_files(ledger, r, labels_of(ledger)))
      files.push_back({{"file_name", f.file_name}, {"content_base64", base64_encode(f.content)}});
    reply_json(call.res, 200, {{"files", files}});
  });

  router.get("/money/report-settings", [&ctx](Call& call) {
    reply_json(call.res, 200, report_settings(ctx, call.principal().user_id));
  });

  // Starts from the current settings and overlays what the body holds, so an omitted key keeps its
  // value. Checks run before the write, so a refused body changes nothing.
  router.patch("/money/report-settings", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    Json body = call.json();
    Json s = report_settings(ctx, me);
    if (auto enabled = fields::optional_bool(body, "enabled")) s["enabled"] = *enabled;
    if (body.contains("recipients"))
      s["recipients"] = checked_recipients(body["recipients"], s["owner_email"]);
    // The update names only its two columns, which leaves last_sent_period untouched.
    ctx.db.exec(
        "INSERT INTO money_report_settings (owner_id, enabled, recipients) VALUES (?, ?, ?) "
        "ON CONFLICT(owner_id) DO UPDATE SET enabled = excluded.enabled, recipients = excluded.recipients",
        {me, std::int64_t{s["enabled"].get<bool>()}, s["recipients"].dump()});
    reply_json(call.res, 200, report_settings(ctx, me));
  });

  // {period: "YYYY-MM"}: that month's report (every section, PDF and CSVs) to the owner and
  // the extra recipients, through the outbox.
  router.post("/money/report-email", [&ctx, &outbox](Call& call) {
    // The enabled flag isn't consulted, so this request sends even when it is off.
    const std::string& me = call.principal().user_id;
    const std::string period = fields::required_string(call.json(), "period");
    auto month = money::month_range(period);
    if (!month) throw HttpError(400, "'period' must be a month (YYYY-MM)");
    Json settings = report_settings(ctx, me);
    // The owner always comes first, followed by the stored extras.
    Json recipients = Json::array({settings["owner_email"]});
    for (const Json& r : settings["recipients"]) recipients.push_back(r);
    ReportRequest r;
    r.range = {month->first, month->second};
    r.filter.include = {"income", "expenses", "outstanding", "buckets"};
    r.studio_name = studio_name(ctx, me);
    r.currency = studio_currency(ctx, me);
    // Loaded as of today even for a past period, so amounts owed are today's and not those at the
    // month's end.
    money::Ledger ledger = load_ledger(ctx, me, today_of(ctx));
    OutgoingMessage m{me,
                      "email",
                      recipients.get<std::vector<std::string>>(),
                      "Money report " + period,
                      "Your money report for " + period + " is attached (cash basis, " + r.currency + ").",
                      {}};
    // The non-const reference lets each file's content be moved into the message instead of
    // copied.
    for (auto& f : money_report_files(ledger, r, labels_of(ledger)))
      m.attachments.push_back({f.file_name, f.content_type, std::move(f.content)});
    Json record = outbox.send(m);
    // Throwing before the write below keeps last_sent_period at its earlier value when delivery
    // fails.
    if (record["status"] == "failed") throw HttpError(502, "Couldn't send the report", "DELIVERY_FAILED");
    // For an owner without a row this creates one with the table's defaults, disabled and without
    // recipients; an existing row keeps both settings.
    ctx.db.exec(
        "INSERT INTO money_report_settings (owner_id, last_sent_period) VALUES (?, ?) "
        "ON CONFLICT(owner_id) DO UPDATE SET last_sent_period = excluded.last_sent_period",
        {me, period});
    reply_json(call.res, 200, {{"period", period}, {"recipients", recipients}});
  });
}

}  // namespace pelgo::service
