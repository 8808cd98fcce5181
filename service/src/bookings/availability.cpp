/*
 * Keeps each studio's scheduling rules as one JSON document and tells whether a date is blocked. A
 * read lays the saved document over the defaults; a PUT passes that result through changed, which
 * checks the fields named in the body, and saves the whole document. date_blocked reads through
 * the same path, so a studio that has saved nothing has no blocked dates. Refused input ends in a
 * 400 before anything is written.
 */
#include "bookings/availability.hpp"

#include <cmath>

#include "core/context.hpp"
#include "http/calendar_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// Holds every field the document can have, so a studio without a row still gets a complete answer.
Json defaults() {
  return {{"schedulingEnabled", false},
          {"timezone", nullptr},
          {"weeklyRules", Json::array()},
          {"dateOverrides", Json::array()},
          {"durationMinutes", 60},
          {"bufferMinutes", 0},
          {"minNoticeHours", 24},
          {"maxAdvanceDays", 60},
          {"selfServeDepositPercent", nullptr},
          {"hasCompletedSchedulingOnboarding", false}};
}

// update replaces whole top-level fields: saved weeklyRules take the place of the default list and
// are not merged with it, and a field missing from the saved document keeps its default.
Json stored(Database& db, const std::string& owner) {
  Json doc = defaults();
  if (auto r = db.query_one("SELECT doc FROM scheduling_availability WHERE user_id = ?", {owner}))
    doc.update(Json::parse(r->text(0), nullptr, false));
  return doc;
}

[[noreturn]] void refuse(const std::string& what) { throw HttpError(400, what); }

// Builds a new object from the two times, so other keys in the input are dropped.
Json range_of(const Json& r, const char* what) {
  if (!r.is_object() || !fields::is_time_of_day(r.value("startTime", "")) ||
      !fields::is_time_of_day(r.value("endTime", "")))
    refuse(std::string(what) + " needs a startTime and an endTime as HH:MM");
  // The times are compared as text, which matches clock order because HH:MM has a fixed width:
  // "09:30" sorts before "17:00". Equal times are refused, and so is a range running past
  // midnight, such as 22:00 to 02:00.
  if (r["startTime"].get<std::string>() >= r["endTime"].get<std::string>())
    refuse(std::string(what) + " must end after it starts");
  return {{"startTime", r["startTime"]}, {"endTime", r["endTime"]}};
}

Json weekly_rules(const Json& v) {
  if (!v.is_array() || v.size() > 70) refuse("'weeklyRules' must be a list of at most 70 ranges");
  Json out = Json::array();
  for (const Json& r : v) {
    // The order of the tests matters: operator[] on a const Json must not be given a missing key,
    // so contains comes first.
    if (!r.is_object() || !r.contains("dayOfWeek") || !r["dayOfWeek"].is_number_integer() ||
        r["dayOfWeek"] < 0 || r["dayOfWeek"] > 6)
      refuse("'dayOfWeek' must be 0 (Sunday) to 6");
    Json range = range_of(r, "A weekly range");
    range["dayOfWeek"] = r["dayOfWeek"];
    out.push_back(range);
  }
  return out;
}

Json date_overrides(const Json& v) {
  if (!v.is_array() || v.size() > 1000) refuse("'dateOverrides' must be a list of at most 1000 dates");
  Json out = Json::array();
  for (const Json& o : v) {
    if (!o.is_object() || !fields::is_date(o.value("date", "")))
      refuse("Each date override needs a date as YYYY-MM-DD");
    const std::string type = o.value("type", "");
    // The row is rebuilt from checked fields. A blocked date thus loses any ranges sent with it,
    // and a missing type reads as "" and is refused below.
    Json row = {{"date", o["date"]}, {"type", type}};
    if (type == "custom_hours") {
      if (!o.contains("ranges") || !o["ranges"].is_array() || o["ranges"].size() != 1)
        refuse("Custom hours need one range");
      row["ranges"] = Json::array({range_of(o["ranges"][0], "A custom range")});
    } else if (type != "blocked") {
      refuse("A date override's type must be \"blocked\" or \"custom_hours\"");
    }
    // A null or absent calendarIds leaves the key out of the row, which date_blocked treats like
    // an empty list: the block covers every calendar.
    if (o.contains("calendarIds") && !o["calendarIds"].is_null()) {
      if (!o["calendarIds"].is_array() || o["calendarIds"].size() > 50)
        refuse("'calendarIds' must be a list of ids");
      for (const Json& c : o["calendarIds"])
        if (!c.is_string() || c.get<std::string>().size() > 100)
          refuse("'calendarIds' must be a list of ids");
      row["calendarIds"] = o["calendarIds"];
    }
    out.push_back(row);
  }
  return out;
}

Json whole_number(const Json& v, const char* key, int min, int max) {
  // Both limits are allowed. A whole number written as a fraction passes, so 60.0 is stored as 60,
  // while 60.5 is refused. The range test also ensures that the cast below fits.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() != std::trunc(v.get<double>()) ||
      v.get<double>() < min || v.get<double>() > max)
    refuse(std::string("'") + key + "' must be a whole number from " + std::to_string(min) + " to " +
           std::to_string(max));
  return static_cast<std::int64_t>(v.get<double>());
}

// The document with the body's fields changed; unknown fields are ignored.
Json changed(Json doc, const Json& body) {
  // `doc` is a copy, so when one field is refused the fields already changed are lost with it and
  // none is saved.
  for (const auto& [key, v] : body.items()) {
    if (key == "weeklyRules")
      doc[key] = weekly_rules(v);
    else if (key == "dateOverrides")
      doc[key] = date_overrides(v);
    else if (key == "schedulingEnabled" || key == "hasCompletedSchedulingOnboarding") {
      if (!v.is_boolean()) refuse("'" + key + "' must be true or false");
      doc[key] = v;
    } else if (key == "timezone") {
      if (!v.is_null() && (!v.is_string() || v.get<std::string>().size() > 64))
        refuse("'timezone' must be a zone name");
      doc[key] = v;
    } else if (key == "durationMinutes")
      doc[key] = whole_number(v, "durationMinutes", 5, 24 * 60);
    else if (key == "bufferMinutes")
      doc[key] = whole_number(v, "bufferMinutes", 0, 24 * 60);
    else if (key == "minNoticeHours")
      doc[key] = whole_number(v, "minNoticeHours", 0, 24 * 365);
    else if (key == "maxAdvanceDays")
      doc[key] = whole_number(v, "maxAdvanceDays", 1, 3650);
    else if (key == "selfServeDepositPercent")
      doc[key] = v.is_null() ? Json(nullptr) : whole_number(v, "selfServeDepositPercent", 1, 99);
  }
  // Checked on the merged document after the loop, so the order of the body's keys does not
  // matter. It also covers a body that names just one of the two: {"timezone": null} is refused
  // while the saved schedulingEnabled is true.
  if (doc["schedulingEnabled"] == true && !doc["timezone"].is_string())
    refuse("Choose a time zone before turning scheduling on");
  return doc;
}

}  // namespace

bool date_blocked(Database& db, const std::string& owner, const std::string& date,
                  const std::optional<std::string>& calendar_id) {
  // Custom hours do not count as a block. A block naming calendars applies when `calendar_id` is
  // among them: with ["a"], asking for "a" gives true, while "b" or no calendar moves on to the
  // next override.
  const Json doc = stored(db, owner);
  for (const Json& o : doc["dateOverrides"]) {
    if (o.value("date", "") != date || o.value("type", "") != "blocked") continue;
    const Json calendars = o.value("calendarIds", Json::array());
    if (calendars.empty()) return true;
    if (calendar_id)
      for (const Json& c : calendars)
        if (c == *calendar_id) return true;
  }
  return false;
}

void register_availability_routes(Router& router, Context& ctx) {
  ctx.db.migrate(
      {"scheduling_availability",
       {"CREATE TABLE scheduling_availability (user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, "
        "doc TEXT NOT NULL, updated_at INTEGER NOT NULL)"}});

  router.get("/scheduling/availability",
             [&ctx](Call& call) { reply_json(call.res, 200, stored(ctx.db, call.principal().user_id)); });

  router.put("/scheduling/availability", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    Json body = call.json();
    if (!body.is_object()) throw HttpError(400, "The body must be an object");
    Json doc;
    // Reading and writing in one transaction keeps two PUTs that change different fields from
    // undoing each other, since each saves the whole document.
    ctx.db.transaction([&] {
      doc = changed(stored(ctx.db, me), body);
      ctx.db.exec(
          "INSERT INTO scheduling_availability (user_id, doc, updated_at) VALUES (?, ?, ?) "
          "ON CONFLICT(user_id) DO UPDATE SET doc = excluded.doc, updated_at = excluded.updated_at",
          {me, doc.dump(), ctx.clock.now_ms()});
    });
    reply_json(call.res, 200, doc);
  });
}

}  // namespace pelgo::service
