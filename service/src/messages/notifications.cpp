/*
 * Keeps each user's notifications and preferences in the database and exposes them as HTTP routes.
 * A new notification is checked, inserted, read back as JSON and published to the hub under the
 * user's id, so streams and list pages carry the same shape. Queries that touch notifications
 * filter by user id, which makes another user's notification look like one that does not exist.
 * Routes take that id from the authenticated principal, never from the request's parameters or
 * body.
 */
#include "messages/notifications.hpp"

#include <charconv>

#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "sse/event_stream.hpp"

namespace pelgo::service {
namespace {

// to_json reads these columns by position, so a change of order or a new column here must be
// matched there.
constexpr const char* kSelect =
    "SELECT id, type, title, body, created_at, read_at, desktop_alert, booking_id, event_id, member_id, "
    "entity_type, entity_id, href, meta, actions FROM notifications";

// Besides supplying defaults, its keys are the only names update_preferences accepts.
const Json kDefaultPreferences = {{"desktop", true}, {"phone", true}, {"email", true}};

// `readAt` is always present and is null while unread. The optional fields below are left out
// entirely when their column is NULL.
Json to_json(const Row& r) {
  Json n{{"id", r.text(0)},
         {"type", r.text(1)},
         {"title", r.text(2)},
         {"body", r.text(3)},
         {"createdAt", iso8601_utc(r.integer(4))},
         {"readAt", r.is_null(5) ? Json(nullptr) : Json(iso8601_utc(r.integer(5)))},
         {"desktopAlert", r.integer(6) != 0}};
  // Names for columns 7 to 11, in the order of kSelect.
  const char* texts[] = {"bookingId", "eventId", "memberId", "entityType", "entityId"};
  for (std::size_t i = 0; i < 5; ++i)
    if (!r.is_null(7 + i)) n[texts[i]] = r.text(7 + i);
  // Columns 12 to 14 hold JSON text. Parsing it puts real objects in the reply instead of quoted
  // strings.
  const char* objects[] = {"href", "meta", "actions"};
  for (std::size_t i = 0; i < 3; ++i)
    if (!r.is_null(12 + i)) n[objects[i]] = Json::parse(r.text(12 + i));
  return n;
}

Value optional_value(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }

// Accepts only a positive whole number that fills the text, so "12a", "-3", "0" and an overflowing
// number all give nullopt. Callers choose the error.
std::optional<std::int64_t> parse_id(const std::string& text) {
  std::int64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
  return id;
}

// An absent or empty parameter means no bound, while a malformed one is a 400.
std::optional<std::int64_t> id_query(const Call& call, const char* name) {
  auto text = call.query(name);
  if (!text || text->empty()) return std::nullopt;
  auto id = parse_id(*text);
  if (!id) throw HttpError(400, std::string("'") + name + "' is not a valid notification id");
  return id;
}

// A malformed id in the path gets the same 404 as an id that was never stored.
std::int64_t id_param(const Call& call) {
  auto id = parse_id(call.param("id"));
  if (!id) throw HttpError(404, "Notification not found");
  return *id;
}

}  // namespace

// AUTOINCREMENT never hands out an id again, even after a delete, so ids keep rising and can serve
// as cursors and as the newest-first order. The index on (user_id, id) matches the filter and sort
// in `list`.
Notifications::Notifications(Database& db, const Clock& clock, EventHub& hub)
    : db_(db), clock_(clock), hub_(hub) {
  db_.migrate(
      {"notifications",
       {"CREATE TABLE notifications (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, "
        "type TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, "
        "read_at INTEGER, desktop_alert INTEGER NOT NULL DEFAULT 1, booking_id TEXT, event_id TEXT, "
        "member_id TEXT, entity_type TEXT, entity_id TEXT, href TEXT, meta TEXT, actions TEXT)",
        "CREATE INDEX notifications_user ON notifications(user_id, id)",
        "CREATE TABLE notification_preferences (user_id TEXT PRIMARY KEY, prefs TEXT NOT NULL)"}});
}

Json Notifications::raise(const std::string& user_id, const Json& draft) {
  if (!draft.is_object()) throw HttpError(400, "A notification must be a JSON object");
  std::string type = fields::required_string(draft, "type");
  std::string title = fields::required_string(draft, "title");
  if (type.empty() || title.empty()) throw HttpError(400, "A notification needs a type and a title");
  auto alert = fields::optional_bool(draft, "desktopAlert");
  // A `desktopAlert` in the draft wins; the user's `desktop` preference decides only when the
  // draft is silent. The result is stored with the row, so later preference changes do not alter
  // it.
  if (!alert) alert = preferences(user_id)["desktop"].get<bool>();
  // Returns the field as JSON text, or NULL when it is absent or null. `actions` may be an array
  // as well as an object; `href` and `meta` must be objects.
  auto object_text = [&](const char* key) -> Value {
    auto it = draft.find(key);
    if (it == draft.end() || it->is_null()) return nullptr;
    if (!it->is_object() && !(std::string(key) == "actions" && it->is_array()))
      throw HttpError(400, std::string("'") + key + "' must be an object");
    return it->dump();
  };
  // The values follow the column list one for one. Their checks run while the argument list is
  // being built, so a bad field throws before anything is inserted.
  auto id =
      db_.exec(
             "INSERT INTO notifications (user_id, type, title, body, created_at, desktop_alert, booking_id, "
             "event_id, member_id, entity_type, entity_id, href, meta, actions) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {user_id, type, title, fields::optional_string(draft, "body").value_or(""), clock_.now_ms(),
              std::int64_t{*alert ? 1 : 0}, optional_value(fields::optional_string(draft, "bookingId")),
              optional_value(fields::optional_string(draft, "eventId")),
              optional_value(fields::optional_string(draft, "memberId")),
              optional_value(fields::optional_string(draft, "entityType")),
              optional_value(fields::optional_string(draft, "entityId")), object_text("href"),
              object_text("meta"), object_text("actions")})
          .last_id;
  // Reading the row back lets the database fill in the id and gives the same JSON that `list`
  // returns. The dereference relies on the insert just above having used the same user id.
  Json n = *find(user_id, id);
  hub_.publish(user_id, sse_frame("notification", n["id"].get<std::string>(), n.dump()));
  return n;
}

std::optional<Json> Notifications::find(const std::string& user_id, std::int64_t id) const {
  auto row = db_.query_one(std::string(kSelect) + " WHERE user_id = ? AND id = ?", {user_id, id});
  if (!row) return std::nullopt;
  return to_json(*row);
}

// Asks for one row more than the page holds to learn whether older ones exist. With a limit of 40,
// 41 rows give a page of 40 and a cursor equal to the 40th id, and the next call continues below
// it. A missing cursor becomes the largest int64 and a missing `since` becomes 0, below every id,
// so one query covers all cases.
NotificationPage Notifications::list(const std::string& user_id, std::optional<std::int64_t> cursor,
                                     std::optional<std::int64_t> since, std::int64_t limit) const {
  auto rows =
      db_.query(std::string(kSelect) + " WHERE user_id = ? AND id < ? AND id > ? ORDER BY id DESC LIMIT ?",
                {user_id, cursor.value_or(INT64_MAX), since.value_or(0), limit + 1});
  NotificationPage page;
  for (std::size_t i = 0; i < rows.size() && static_cast<std::int64_t>(i) < limit; ++i)
    page.notifications.push_back(to_json(rows[i]));
  // With exactly `limit` rows there is no cursor, which marks the last page. `limit` must be at
  // least 1, as back() needs an entry on the page.
  if (static_cast<std::int64_t>(rows.size()) > limit) page.next_cursor = page.notifications.back()["id"];
  return page;
}

// COUNT(*) yields one row even when nothing matches, so the result is read without a check.
std::int64_t Notifications::unread_count(const std::string& user_id) const {
  return db_.query_one("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND read_at IS NULL", {user_id})
      ->integer(0);
}

// `read_at IS NULL` keeps the time of the first read, so repeating the call changes nothing and
// still returns the notification. nullopt means the user has no such id.
std::optional<Json> Notifications::mark_read(const std::string& user_id, std::int64_t id) {
  db_.exec("UPDATE notifications SET read_at = ? WHERE user_id = ? AND id = ? AND read_at IS NULL",
           {clock_.now_ms(), user_id, id});
  return find(user_id, id);
}

// Counts only notifications that were unread until now; a second call with nothing new returns 0.
std::int64_t Notifications::mark_all_read(const std::string& user_id) {
  return db_
      .exec("UPDATE notifications SET read_at = ? WHERE user_id = ? AND read_at IS NULL",
            {clock_.now_ms(), user_id})
      .changes;
}

// False when the id is absent or belongs to another user; the route turns both into a 404.
bool Notifications::remove(const std::string& user_id, std::int64_t id) {
  return db_.exec("DELETE FROM notifications WHERE user_id = ? AND id = ?", {user_id, id}).changes == 1;
}

// Stored values are laid over the defaults, so a user without a row gets the defaults, and a key
// absent from a stored row still has a value. `raise` depends on `desktop` being there.
Json Notifications::preferences(const std::string& user_id) const {
  Json prefs = kDefaultPreferences;
  if (auto row = db_.query_one("SELECT prefs FROM notification_preferences WHERE user_id = ?", {user_id}))
    prefs.update(Json::parse(row->text(0)));
  return prefs;
}

// All changes are checked before anything is written, so one bad entry rejects the whole request.
// Keys not mentioned keep their value: {"email": false} on the defaults leaves `desktop` and
// `phone` true. The merged set is stored, not just the changes.
Json Notifications::update_preferences(const std::string& user_id, const Json& changes) {
  for (const auto& [key, value] : changes.items()) {
    if (!kDefaultPreferences.contains(key)) throw HttpError(400, "Unknown preference '" + key + "'");
    if (!value.is_boolean()) throw HttpError(400, "'" + key + "' must be true or false");
  }
  Json prefs = preferences(user_id);
  prefs.update(changes);
  db_.exec(
      "INSERT INTO notification_preferences (user_id, prefs) VALUES (?, ?) "
      "ON CONFLICT(user_id) DO UPDATE SET prefs = excluded.prefs",
      {user_id, prefs.dump()});
  return prefs;
}

// The handlers hold references to `ctx` and its notifications, so the context must outlive the
// router. No route passes options, so all of them keep the default bearer access that principal()
// depends on.
void register_notification_routes(Router& router, Context& ctx) {
  auto& n = ctx.notifications;
  router.get("/notifications", [&n](Call& call) {
    auto page = n.list(call.principal().user_id, id_query(call, "cursor"), id_query(call, "since"),
                       read_limit(call, 40, 100));
    reply_json(call.res, 200,
               {{"notifications", page.notifications},
                {"next_cursor", page.next_cursor ? Json(*page.next_cursor) : Json(nullptr)}});
  });
  router.get("/notifications/unread-count", [&n](Call& call) {
    reply_json(call.res, 200, {{"count", n.unread_count(call.principal().user_id)}});
  });
  router.post("/notifications/{id}/read", [&n](Call& call) {
    auto updated = n.mark_read(call.principal().user_id, id_param(call));
    // A notification that was already read still comes back with 200; only an id the user does not
    // have ends here.
    if (!updated) throw HttpError(404, "Notification not found");
    reply_json(call.res, 200, *updated);
  });
  router.post("/notifications/read-all", [&n](Call& call) {
    reply_json(call.res, 200, {{"updated", n.mark_all_read(call.principal().user_id)}});
  });
  router.del("/notifications/{id}", [&n](Call& call) {
    if (!n.remove(call.principal().user_id, id_param(call))) throw HttpError(404, "Notification not found");
    call.res.status = 204;
  });
  router.get("/notifications/preferences",
             [&n](Call& call) { reply_json(call.res, 200, n.preferences(call.principal().user_id)); });
  router.patch("/notifications/preferences", [&n](Call& call) {
    reply_json(call.res, 200, n.update_preferences(call.principal().user_id, call.json()));
  });
  // Subscribes under the user's id, the same key `raise` publishes under.
  router.get("/notifications/stream", [&ctx](Call& call) {
    open_event_stream(call, ctx.events, call.principal().user_id, ctx.options.sse_keepalive);
  });
}

}  // namespace pelgo::service
