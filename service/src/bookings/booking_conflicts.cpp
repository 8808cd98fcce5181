/*
 * Checks a proposed slot for clashes and builds the studio's month view. The request body becomes
 * a Slot, clash_of gathers live bookings that overlap it and then tests its days against the
 * blocked dates, and the result is either returned as JSON by the check route or thrown as a 409
 * by check_schedule_clash. Dates are YYYY-MM-DD text throughout, so plain string comparison, in
 * SQL and here, puts them in calendar order. Both the clash check and the month view step through
 * multi-day bookings with next_day.
 */
#include "bookings/booking_conflicts.hpp"

#include <chrono>
#include <cstdio>

#include "bookings/availability.hpp"
#include "money/money_amounts.hpp"
#include "core/context.hpp"
#include "http/calendar_fields.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {

// Declared ahead because clash_of calls it before its definition, which lies outside the unnamed
// namespace and so must be declared outside it too.
std::string next_day(const std::string& date);

namespace {

// The calendar queries paste this directly after "b.", so the text has to start with the bare
// column name.
constexpr const char* kLive = "status NOT IN ('cancelled', 'declined')";

// An empty calendar_id or date means there is nothing to check. The times stay unset for an
// all-day slot.
struct Slot {
  std::string calendar_id, date, end_date;
  bool all_day = false;
  std::optional<std::string> time, end_time;
  std::optional<std::string> exclude;
};

// Reads fixed positions, so the hour needs two digits: "14:30" gives 14 * 60 + 30 = 870.
int minutes(const std::string& hhmm) {
  return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2));
}

// Hours overlap unless both have times and one ends before the other starts (an hour when no end is given).
bool hours_overlap(const Slot& a, bool b_all_day, const std::optional<std::string>& b_time,
                   const std::optional<std::string>& b_end, std::optional<double> b_hours) {
  // A timed booking without a start time counts as taking the whole day, so it clashes with
  // whatever shares the day.
  if (a.all_day || b_all_day || !a.time || !b_time) return true;
  const int a0 = minutes(*a.time), a1 = a.end_time ? minutes(*a.end_time) : a0 + 60;
  // The stored length counts only when there is no end time: a 10:00 start with 1.5 hours runs
  // from 600 to 690.
  const int b0 = minutes(*b_time),
            b1 = b_end ? minutes(*b_end) : b0 + static_cast<int>(b_hours.value_or(1) * 60);
  // Both comparisons are strict, so back-to-back bookings pass: 10:00-11:00 against 11:00-12:00
  // gives 660 < 660, which is false. Days are not compared here; the query in clash_of has already
  // matched them.
  return a0 < b1 && b0 < a1;
}

Slot slot_of(const Json& body) {
  Slot s;
  s.calendar_id = fields::optional_string(body, "calendarId").value_or("");
  if (s.calendar_id.size() > 100) throw HttpError(400, "'calendarId' is longer than 100 characters");
  s.date = fields::optional_date(body, "eventDate").value_or("");
  s.end_date = fields::optional_date(body, "eventEndDate").value_or(s.date);
  // An end before the start is not refused but pulled back to the start, which makes it a one-day
  // slot.
  if (s.end_date < s.date) s.end_date = s.date;
  s.all_day = fields::optional_bool(body, "isAllDay").value_or(false);
  if (!s.all_day) {
    s.time = fields::optional_time(body, "eventTime");
    s.end_time = fields::optional_time(body, "eventEndTime");
  }
  // Only the check route uses this value; check_schedule_clash overwrites it.
  s.exclude = fields::optional_string(body, "excludeBookingId");
  return s;
}

struct Clash {
  Json conflicts = Json::array();
  bool blocked = false;
};

// The query picks bookings whose day range meets the slot's (start no later than the slot's end,
// end no earlier than its start), with a missing end date read as a one-day booking. Hours are
// then compared row by row.
Clash clash_of(Context& ctx, const std::string& owner, const Slot& s) {
  Clash c;
  if (s.calendar_id.empty() || s.date.empty()) return c;
  for (
      const Row& r : ctx.db.query(
          std::string(
              "SELECT id, title, event_date, is_all_day, event_time, event_end_time, event_hours FROM bookings "
              "WHERE owner_id = ? AND calendar_id = ? AND id <> ? AND ") +
              kLive +
              " AND event_date <= ? AND COALESCE(event_end_date, event_date) >= ? ORDER BY event_date, event_time, id",
          {owner, s.calendar_id, s.exclude.value_or(""), s.end_date, s.date})) {
    if (!hours_overlap(s, r.integer(3) != 0, r.optional_text(4), r.optional_text(5), r.optional_number(6)))
      continue;
    c.conflicts.push_back({{"_id", r.text(0)},
                           {"title", r.text(1)},
                           {"eventDate", r.text(2)},
                           {"isAllDay", r.integer(3) != 0},
                           {"eventTime", r.is_null(4) ? Json(nullptr) : Json(r.text(4))}});
  }
  // A multi-day booking is checked day by day, at most a year of them.
  std::string day = s.date;
  // Stops at the first blocked day, since one is enough to block the slot.
  for (int n = 0; n < 366 && !c.blocked && day <= s.end_date; ++n, day = next_day(day))
    c.blocked = date_blocked(ctx.db, owner, day, s.calendar_id);
  return c;
}

// Expects a clash: with neither a block nor a conflict the sentence would name nothing. Three
// conflicts read like "A at 10:00 & B all day & 1 more".
std::string clash_message(const Clash& c) {
  if (c.blocked) return "This date is unavailable.";
  std::string named;
  for (std::size_t i = 0; i < c.conflicts.size() && i < 2; ++i) {
    const Json& b = c.conflicts[i];
    std::string title = b.value("title", "");
    if (title.empty()) title = "Booking";
    if (b["isAllDay"] == true)
      title += " all day";
    else if (b["eventTime"].is_string())
      title += " at " + b["eventTime"].get<std::string>();
    named += (i ? " & " : "") + title;
  }
  if (c.conflicts.size() > 2) named += " & " + std::to_string(c.conflicts.size() - 2) + " more";
  return "This time conflicts with " + named + " on this calendar.";
}

// Reads columns by position, so its indexes must change together with kEntryColumns.
Json calendar_entry(const Row& r) {
  return {{"bookingId", r.text(0)},
          {"_id", r.text(0)},
          {"title", r.text(1).empty() ? Json("Project") : Json(r.text(1))},
          {"status", r.text(2)},
          {"eventDate", r.is_null(3) ? Json(nullptr) : Json(r.text(3))},
          {"eventEndDate", r.is_null(4) ? Json(nullptr) : Json(r.text(4))},
          {"eventTime", r.is_null(5) ? Json(nullptr) : Json(r.text(5))},
          {"eventEndTime", r.is_null(6) ? Json(nullptr) : Json(r.text(6))},
          {"eventHours", r.is_null(7) ? Json(nullptr) : Json(r.number(7))},
          {"isAllDay", r.integer(8) != 0},
          {"calendarId", r.is_null(9) ? Json(nullptr) : Json(r.text(9))},
          {"clientName", r.text(10)}};
}

// The LEFT JOIN keeps bookings that have no client, whose name then comes out empty. The trailing
// space lets a WHERE clause be appended directly.
constexpr const char* kEntryColumns =
    "b.id, b.title, b.status, b.event_date, b.event_end_date, b.event_time, b.event_end_time, b.event_hours, b.is_all_day, "
    "b.calendar_id, COALESCE(c.name, '') FROM bookings b LEFT JOIN clients c ON c.id = b.client_id ";

}  // namespace

// Going through sys_days carries over month and year ends: 2024-02-28 becomes 2024-02-29, and
// 2023-12-31 becomes 2024-01-01.
std::string next_day(const std::string& date) {
  using namespace std::chrono;
  year_month_day d{year{std::stoi(date.substr(0, 4))},
                   month{static_cast<unsigned>(std::stoi(date.substr(5, 2)))},
                   day{static_cast<unsigned>(std::stoi(date.substr(8, 2)))}};
  year_month_day n{sys_days{d} + days{1}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(n.year()),
                static_cast<unsigned>(n.month()), static_cast<unsigned>(n.day()));
  return text;
}

void check_schedule_clash(Context& ctx, const std::string& owner, const Json& body,
                          const std::optional<std::string>& exclude) {
  // Returns before the slot is read, so the date and calendar fields are not checked here when a
  // conflict is allowed.
  if (fields::optional_bool(body, "allowConflict").value_or(false)) return;
  Slot s = slot_of(body);
  // The caller decides which booking to leave out, whatever "excludeBookingId" the body carries.
  s.exclude = exclude;
  Clash c = clash_of(ctx, owner, s);
  if (c.blocked || !c.conflicts.empty())
    throw HttpError(409, clash_message(c), "conflict",
                    {{"conflicts", c.conflicts}, {"blockedDate", c.blocked}});
}

void register_booking_schedule_routes(Router& router, Context& ctx) {
  router.post("/bookings/check-conflicts", [&ctx](Call& call) {
    // A clash is a normal 200 answer here, and an unblocked date is sent as null, whereas the 409
    // sends false.
    Clash c = clash_of(ctx, call.principal().user_id, slot_of(call.json()));
    reply_json(call.res, 200,
               {{"conflicts", c.conflicts}, {"blockedDate", c.blocked ? Json(true) : Json(nullptr)}});
  });

  // {days: {YYYY-MM-DD: entries}, unscheduled}: a multi-day booking is listed on each of its days.
  router.get("/bookings/calendar", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    auto range = money::month_range(call.query("month").value_or(""));
    if (!range) throw HttpError(400, "'month' must be a month as YYYY-MM");
    const auto& [first, last] = *range;
    Json days = Json::object();
    for (const Row& r :
         ctx.db.query(std::string("SELECT ") + kEntryColumns +
                          "WHERE b.owner_id = ? AND b.is_standalone = 0 AND b." + kLive +
                          " AND b.event_date <= ? AND COALESCE(b.event_end_date, b.event_date) >= ? "
                          "ORDER BY b.event_date, b.is_all_day DESC, b.event_time, b.id",
                      {me, last, first})) {
      // Cuts the booking to the month shown: one from 30 January to 2 February fills only the 1st
      // and 2nd in February's view.
      const std::string start = std::max(r.text(3), first),
                        end = std::min(r.is_null(4) ? r.text(3) : r.text(4), last);
      // The first push_back on a new key turns its null into an array, so days without bookings
      // have no key at all.
      for (std::string day = start; day <= end; day = next_day(day)) days[day].push_back(calendar_entry(r));
    }
    Json unscheduled = Json::array();
    for (const Row& r : ctx.db.query(
             std::string("SELECT ") + kEntryColumns + "WHERE b.owner_id = ? AND b.is_standalone = 0 AND b." +
                 kLive + " AND b.event_date IS NULL ORDER BY b.created_at DESC, b.id LIMIT 100",
             {me}))
      unscheduled.push_back(calendar_entry(r));
    reply_json(call.res, 200, {{"month", first.substr(0, 7)}, {"days", days}, {"unscheduled", unscheduled}});
  });
}

}  // namespace pelgo::service
