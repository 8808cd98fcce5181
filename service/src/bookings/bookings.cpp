/*
 * Creates, edits, lists and renders bookings, and sets up the tables that hold them. A request
 * body becomes a draft or a list of columns, plus a pricing change; the routes check these and the
 * time slot, then write through booking_store and store_pricing inside one transaction. Answers
 * come from booking_json, which reads the booking again and shapes it for the viewer, so an owner
 * and a team member can get different views of one booking. List requests fill a ListFilter, which
 * list_bookings turns into numbered SQL parameters with the viewer as ?1.
 */
#include "bookings/bookings.hpp"

#include <algorithm>
#include <cmath>

#include "people/accounts.hpp"
#include "bookings/booking_conflicts.hpp"
#include "bookings/booking_pricing.hpp"
#include "bookings/booking_store.hpp"
#include "money/extra_invoices.hpp"
#include "bookings/booking_access.hpp"
#include "people/clients.hpp"
#include "core/context.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "http/calendar_fields.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// booking_code is unique across all studios, and create_booking depends on that constraint to
// notice a clash. Child rows go with their booking through ON DELETE CASCADE, but client_id has no
// such rule, so deleting a client does not delete its bookings.
void migrate(Database& db) {
  db.migrate(
      {"bookings",
       {"CREATE TABLE bookings (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
        "booking_code TEXT NOT NULL UNIQUE, client_id TEXT REFERENCES clients(id), lead_id TEXT, "
        "title TEXT NOT NULL DEFAULT '', event_title TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'active', "
        "cancelled_from_status TEXT, booking_type TEXT NOT NULL DEFAULT 'shoot', "
        "workflow_mode TEXT NOT NULL DEFAULT 'photo_selection', payment_mode TEXT NOT NULL DEFAULT 'pay_now', "
        "is_standalone INTEGER NOT NULL DEFAULT 0, event_date TEXT, event_end_date TEXT, event_time TEXT, "
        "event_end_time TEXT, event_hours REAL, is_all_day INTEGER NOT NULL DEFAULT 0, event_location TEXT, "
        "headcount INTEGER, calendar_id TEXT, reminder_offsets_minutes TEXT, delivery_date TEXT, service_name TEXT, "
        "base_price REAL NOT NULL DEFAULT 0, location_fee REAL NOT NULL DEFAULT 0, total_amount REAL NOT NULL DEFAULT 0, "
        "deposit_percent REAL, deposit_amount REAL NOT NULL DEFAULT 0, discount_percent REAL, discount_amount REAL, "
        "vat_rate REAL, vat_amount REAL, tax_label TEXT, amount_paid REAL NOT NULL DEFAULT 0, payment_due_date TEXT, "
        "invoice_number INTEGER, invoice_shared_at INTEGER, custom_note TEXT, created_at INTEGER NOT NULL, "
        "updated_at INTEGER NOT NULL)",
        "CREATE INDEX bookings_owner ON bookings(owner_id, event_date)",
        "CREATE INDEX bookings_client ON bookings(client_id)",
        // What was sold, each line with the name and price it had when sold.
        "CREATE TABLE booking_services (booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, "
        "position INTEGER NOT NULL, service_id TEXT NOT NULL, name TEXT NOT NULL DEFAULT '', "
        "base_price REAL NOT NULL DEFAULT 0, quantity REAL NOT NULL DEFAULT 1, PRIMARY KEY (booking_id, position))",
        "CREATE TABLE booking_add_ons (booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, "
        "position INTEGER NOT NULL, add_on_id TEXT NOT NULL, name TEXT NOT NULL DEFAULT '', "
        "price REAL NOT NULL DEFAULT 0, quantity REAL NOT NULL DEFAULT 1, PRIMARY KEY (booking_id, position))",
        "CREATE TABLE booking_quote_lines (booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, "
        "position INTEGER NOT NULL, rule_type TEXT NOT NULL, label TEXT NOT NULL, quantity REAL NOT NULL, "
        "unit_amount REAL NOT NULL, amount REAL NOT NULL, rule_text TEXT, PRIMARY KEY (booking_id, position))",
        "CREATE TABLE booking_installments (id TEXT PRIMARY KEY, "
        "booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, position INTEGER NOT NULL, "
        "label TEXT NOT NULL, percent REAL NOT NULL, due_on TEXT NOT NULL, due_date TEXT)",
        "CREATE TABLE booking_payments (id TEXT PRIMARY KEY, booking_id TEXT NOT NULL REFERENCES bookings(id) "
        "ON DELETE CASCADE, type TEXT NOT NULL, amount REAL NOT NULL, method TEXT NOT NULL, note TEXT, "
        "recorded_at INTEGER NOT NULL)",
        "CREATE TABLE booking_extra_invoices (id TEXT PRIMARY KEY, booking_id TEXT NOT NULL REFERENCES bookings(id) "
        "ON DELETE CASCADE, label TEXT NOT NULL DEFAULT 'Extra deliverables', price REAL NOT NULL DEFAULT 0, "
        "paid INTEGER NOT NULL DEFAULT 0, paid_at INTEGER, method TEXT, note TEXT, created_at INTEGER NOT NULL)",
        // Team members working a booking of the studio that invited them.
        "CREATE TABLE booking_members (id TEXT PRIMARY KEY, booking_id TEXT NOT NULL REFERENCES bookings(id) "
        "ON DELETE CASCADE, team_member_id TEXT NOT NULL REFERENCES team_invites(id) ON DELETE CASCADE, "
        "permissions TEXT NOT NULL, allowed_event_ids TEXT NOT NULL DEFAULT '[]', created_at INTEGER NOT NULL, "
        "UNIQUE (booking_id, team_member_id))",
        "CREATE INDEX booking_members_member ON booking_members(team_member_id)",
        // Photobook picks of the client.
        "CREATE TABLE booking_moments (booking_id TEXT PRIMARY KEY REFERENCES bookings(id) ON DELETE CASCADE, "
        "status TEXT NOT NULL DEFAULT 'open', photo_limit INTEGER NOT NULL, photo_ids TEXT NOT NULL DEFAULT '[]', "
        "event_ids TEXT NOT NULL DEFAULT '[]', title TEXT, invited_at INTEGER, submitted_at INTEGER)"}});
}

// Status → pipeline group; unknown statuses belong to no group.
const char* group_of(const std::string& status) {
  // list_bookings walks its own list of the same statuses to build a group filter. A status added
  // here alone would show its group in a booking's JSON but be missed when listing by that group.
  static const std::pair<const char*, const char*> kGroups[] = {
      {"pending", "upcoming"},          {"pending_studio_approval", "upcoming"},
      {"awaiting_payment", "upcoming"}, {"awaiting_confirmation", "upcoming"},
      {"active", "upcoming"},           {"overdue", "upcoming"},
      {"in_selection", "in_progress"},  {"ready_to_edit", "in_progress"},
      {"edited", "in_progress"},        {"shoot_done", "in_progress"},
      {"delivered", "delivered"},       {"completed", "delivered"},
      {"cancelled", "cancelled"},       {"declined", "cancelled"}};
  for (const auto& [s, g] : kGroups)
    if (status == s) return g;
  return "";
}

// Twelve letters and digits without look-alikes (about 59 bits): read aloud, typed from a
// card, and not guessable from another booking's code.
std::string new_booking_code() {
  static constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";  // 31 characters
  std::string code;
  while (code.size() < 12) {
    // A byte of 250 is dropped, since 250 % 31 = 2 would make the third character likelier than
    // the last. A batch of 16 usually yields 12 usable bytes, and the outer loop draws another
    // when it does not.
    for (unsigned char b : crypto::random_bytes(16)) {
      if (b >= 248) continue;  // 248 = 8 × 31: keeps the draw uniform
      code += kAlphabet[b % 31];
      if (code.size() == 12) break;
    }
  }
  return code;
}

std::optional<std::string> bounded_text(const Json& body, const char* key, std::size_t max) {
  auto v = fields::optional_string(body, key);
  if (v && v->size() > max)
    throw HttpError(400, std::string("'") + key + "' is longer than " + std::to_string(max) + " characters");
  // An empty string counts as no value: read_draft keeps its default, and edited_columns stores
  // NULL or, for a title, "Project".
  if (v && v->empty()) return std::nullopt;
  return v;
}

std::optional<bool> query_flag(const Call& call, const char* name) {
  auto v = call.query(name);
  if (!v || v->empty()) return std::nullopt;
  if (*v == "true") return true;
  if (*v == "false") return false;
  // Anything else, such as "1" or "TRUE", is refused, since reading it as false would quietly
  // return a different list.
  throw HttpError(400, std::string("'") + name + "' must be true or false");
}

// The create body: the booking form's fields this service keeps. A client is named by
// `clientId` (one of the studio's) or given as `client` and created with the booking.
BookingDraft read_draft(Context& ctx, const std::string& owner_id, const Json& body) {
  BookingDraft d;
  // title comes before eventTitle; when both are missing or empty the draft keeps its default
  // title.
  auto title = bounded_text(body, "title", 200);
  if (!title) title = bounded_text(body, "eventTitle", 200);
  if (title) d.title = *title;
  // clientId wins when both forms are sent. The id is looked up under this owner, so another
  // studio's client gives 404.
  if (auto client_id = fields::optional_string(body, "clientId")) {
    if (!client_json(ctx.db, owner_id, *client_id)) throw HttpError(404, "Client not found");
    d.client_id = *client_id;
  } else if (auto client = fields::optional_object(body, "client")) {
    // This writes to the database while the body is still being read, so the caller must already
    // be in a transaction: a bad date further down then takes the new client back with it.
    d.client_id = create_client(ctx, owner_id, read_client_draft(*client));
  }
  d.event_date = fields::optional_date(body, "eventDate");
  d.event_end_date = fields::optional_date(body, "eventEndDate");
  // Multi-day only when the end is later than the start.
  if (d.event_end_date && (!d.event_date || *d.event_end_date <= *d.event_date)) d.event_end_date.reset();
  d.is_all_day = fields::optional_bool(body, "isAllDay").value_or(false);
  // For an all-day booking the times are not read at all, so they are neither validated nor
  // stored.
  if (!d.is_all_day) {
    d.event_time = fields::optional_time(body, "eventTime");
    d.event_end_time = fields::optional_time(body, "eventEndTime");
  }
  d.event_location = bounded_text(body, "eventLocation", 300);
  d.custom_note = bounded_text(body, "customNote", 5000);
  d.headcount = fields::optional_integer(body, "headcount");
  if (d.headcount && *d.headcount < 0) throw HttpError(400, "'headcount' must be a number of at least 0");
  if (auto type = fields::optional_string(body, "bookingType")) {
    if (*type != "shoot" && *type != "event")
      throw HttpError(400, "'bookingType' must be \"shoot\" or \"event\"");
    d.booking_type = *type;
  }
  if (auto mode = bounded_text(body, "workflowMode", 40)) d.workflow_mode = *mode;
  d.payment_due_date = fields::optional_date(body, "paymentDueDate");
  d.calendar_id = bounded_text(body, "calendarId", 100);
  return d;
}

// Keeps NULL apart from an empty string in the JSON, as opt_number keeps it apart from 0.
Json opt_text(const Row& r, std::size_t i) { return r.is_null(i) ? Json(nullptr) : Json(r.text(i)); }
Json opt_number(const Row& r, std::size_t i) { return r.is_null(i) ? Json(nullptr) : Json(r.number(i)); }

// Bookings the viewer sees in lists: their own, and those of studios they work for that
// they were added to.
constexpr const char* kVisible =
    "(b.owner_id = ?1 OR b.id IN (SELECT m.booking_id FROM booking_members m JOIN team_invites t ON "
    "t.id = m.team_member_id WHERE t.member_user_id = ?1 AND t.status = 'active' AND t.owner_id = b.owner_id))";

// viewer must be set; the other members only narrow what kVisible lets that user see.
struct ListFilter {
  std::string viewer;
  std::optional<std::string> client_id, studio_id;
  // standalone_only switches between two sets: false leaves standalone bookings out instead of
  // mixing them in. Asking for shared_only and owned_only together matches nothing.
  bool shared_only = false, owned_only = false, standalone_only = false;
  std::optional<std::string> group, status, q;
};

Json list_bookings(Context& ctx, const ListFilter& f, const PageRequest& page) {
  std::string where =
      std::string("FROM bookings b LEFT JOIN clients c ON c.id = b.client_id WHERE ") + kVisible;
  // The viewer has to be first, because kVisible and the owner clauses refer to it as ?1. Each
  // later clause takes the next number, args.size() + 1, just before pushing its value: with a
  // client id and a search text these are ?2 and ?3, then ?4 for the limit and ?5 for the offset.
  std::vector<Value> args{f.viewer};
  if (f.owned_only) where += " AND b.owner_id = ?1";
  if (f.shared_only) where += " AND b.owner_id <> ?1";
  where += f.standalone_only ? " AND b.is_standalone = 1" : " AND b.is_standalone = 0";
  if (f.client_id) {
    where += " AND b.client_id = ?" + std::to_string(args.size() + 1);
    args.push_back(*f.client_id);
  }
  if (f.studio_id) {
    where += " AND b.owner_id = ?" + std::to_string(args.size() + 1);
    args.push_back(*f.studio_id);
  }
  if (f.status) {
    where += " AND b.status = ?" + std::to_string(args.size() + 1);
    args.push_back(*f.status);
  }
  std::vector<std::string> group_statuses;
  // read_group_status_search has checked the group, so at least one status matches and the IN list
  // is not empty. For "cancelled" with no other filter it becomes (?2, ?3), bound to cancelled and
  // declined.
  if (f.group) {
    where += " AND b.status IN (";
    bool first = true;
    for (const char* s : {"pending", "pending_studio_approval", "awaiting_payment", "awaiting_confirmation",
                          "active", "overdue", "in_selection", "ready_to_edit", "edited", "shoot_done",
                          "delivered", "completed", "cancelled", "declined"}) {
      if (*f.group != group_of(s)) continue;
      where += std::string(first ? "" : ", ") + "?" + std::to_string(args.size() + 1);
      args.push_back(std::string(s));
      first = false;
    }
    where += ")";
  }
  if (f.q) {
    // One value serves the three comparisons, so its number is taken once before the push. A
    // booking without a client has a NULL name, which cannot match but does not stop its title or
    // code from matching.
    const std::string n = std::to_string(args.size() + 1);
    where += " AND (b.title LIKE ?" + n + " OR b.booking_code LIKE ?" + n + " OR c.name LIKE ?" + n + ")";
    args.push_back("%" + *f.q + "%");
  }
  // Counted before limit and offset are pushed, because the count query has no placeholders for
  // them.
  std::int64_t total = ctx.db.query_one("SELECT COUNT(*) " + where, args)->integer(0);
  const std::string n = std::to_string(args.size() + 1);
  args.push_back(page.limit);
  args.push_back(page.skip);
  Json list = Json::array();
  // Undated bookings sort last, as an empty string is below any date in descending order. The id
  // as last key gives otherwise equal rows a fixed order, which keeps pages consistent. Only ids
  // are selected here; booking_json then runs its own queries and access check for each row.
  for (const Row& r :
       ctx.db.query("SELECT b.id " + where +
                        " ORDER BY COALESCE(b.event_date, '') DESC, b.created_at DESC, b.id LIMIT ?" + n +
                        " OFFSET ?" + std::to_string(args.size()),
                    args))
    list.push_back(booking_json(ctx, r.text(0), f.viewer));
  // With skip 100, 50 rows returned and a total of 180, 150 < 180 says that more follow.
  return {{"bookings", list},
          {"total", total},
          {"has_more", page.skip + static_cast<std::int64_t>(list.size()) < total}};
}

std::optional<std::string> search_text(const Call& call) {
  auto q = call.query("q");
  if (!q || q->empty()) return std::nullopt;
  if (q->size() > 200) throw HttpError(400, "'q' is longer than 200 characters");
  return q;
}

// The `group`, `status` and `q` of a list request.
void read_group_status_search(const Call& call, ListFilter& f) {
  // An empty parameter counts as absent. group and status are joined with AND, so group=delivered
  // with status=active finds nothing.
  if (auto g = call.query("group"); g && !g->empty()) {
    if (*g != "upcoming" && *g != "in_progress" && *g != "delivered" && *g != "cancelled")
      throw HttpError(400, "'group' must be upcoming, in_progress, delivered or cancelled");
    f.group = *g;
  }
  if (auto s = call.query("status"); s && !s->empty()) {
    if (s->size() > 40) throw HttpError(400, "'status' is not a booking status");
    f.status = *s;
  }
  f.q = search_text(call);
}

// The columns an edit body changes; null clears a field.
std::vector<std::pair<std::string, Value>> edited_columns(const Json& body) {
  std::vector<std::pair<std::string, Value>> cols;
  auto text_or_null = [&](const char* key, std::size_t max) -> Value {
    auto v = bounded_text(body, key, max);
    return v ? Value(*v) : Value(nullptr);
  };
  // The first key present wins and break skips the other, so title beats eventTitle. Both columns
  // get the same value.
  for (const char* key : {"title", "eventTitle"})
    if (body.contains(key)) {
      Value v = text_or_null(key, 200);
      // title is NOT NULL, so clearing it stores "Project".
      cols.emplace_back("title", std::holds_alternative<std::string>(v) ? v : Value(std::string("Project")));
      cols.emplace_back("event_title", cols.back().second);
      break;
    }
  // Presence decides here and for the times below: a missing key keeps the column, null clears it.
  // An end date that no longer lies after the start is dropped later, in booking_store::edit.
  for (auto [key, col] : {std::pair{"eventDate", "event_date"},
                          {"eventEndDate", "event_end_date"},
                          {"paymentDueDate", "payment_due_date"},
                          {"deliveryDate", "delivery_date"}})
    if (body.contains(key)) {
      auto d = fields::optional_date(body, key);
      cols.emplace_back(col, d ? Value(*d) : Value(nullptr));
    }
  for (auto [key, col] : {std::pair{"eventTime", "event_time"}, {"eventEndTime", "event_end_time"}})
    if (body.contains(key)) {
      auto t = fields::optional_time(body, key);
      cols.emplace_back(col, t ? Value(*t) : Value(nullptr));
    }
  if (body.contains("eventLocation")) cols.emplace_back("event_location", text_or_null("eventLocation", 300));
  if (body.contains("customNote")) cols.emplace_back("custom_note", text_or_null("customNote", 5000));
  if (body.contains("calendarId")) cols.emplace_back("calendar_id", text_or_null("calendarId", 100));
  if (auto all_day = fields::optional_bool(body, "isAllDay")) {
    cols.emplace_back("is_all_day", std::int64_t{*all_day});
    // Has to come after eventTime: edit writes in order, so a body with isAllDay true and an
    // eventTime of 10:00 ends up with no start time.
    if (*all_day) cols.emplace_back("event_time", nullptr);
  }
  if (body.contains("eventHours")) {
    const Json& h = body["eventHours"];
    // Accepts null, or a number above 0 and up to 744 (24 × 31): 0.5 passes, 0 and 745 do not.
    // is_number is tested before get, which would throw its own error on a string.
    if (!h.is_null() && (!h.is_number() || !std::isfinite(h.get<double>()) || h.get<double>() <= 0 ||
                         h.get<double>() > 24 * 31))
      throw HttpError(400, "'eventHours' must be a number above 0");
    cols.emplace_back("event_hours", h.is_null() ? Value(nullptr) : Value(h.get<double>()));
  }
  if (body.contains("headcount")) {
    auto n = fields::optional_integer(body, "headcount");
    if (n && *n < 0) throw HttpError(400, "'headcount' must be a number of at least 0");
    cols.emplace_back("headcount", n ? Value(*n) : Value(nullptr));
  }
  return cols;
}

// The booking's time slot after an edit, as a conflict check reads it.
Json edited_slot(Database& db, const std::string& id, const Json& body) {
  // Read before the edit is written, so these are the old values. The row is used unchecked
  // because the edit route has already reached the booking.
  auto r = db.query_one(
      "SELECT calendar_id, event_date, event_end_date, is_all_day, event_time, event_end_time "
      "FROM bookings WHERE id = ?",
      {id});
  Json slot = {{"calendarId", opt_text(*r, 0)},   {"eventDate", opt_text(*r, 1)},
               {"eventEndDate", opt_text(*r, 2)}, {"isAllDay", r->integer(3) != 0},
               {"eventTime", opt_text(*r, 4)},    {"eventEndTime", opt_text(*r, 5)}};
  // The body's values replace the stored ones: a 10:00 booking whose body names only eventDate is
  // checked at 10:00 on the new day. allowConflict is not stored, so it can come from the body
  // alone.
  for (const char* key :
       {"calendarId", "eventDate", "eventEndDate", "isAllDay", "eventTime", "eventEndTime", "allowConflict"})
    if (body.contains(key)) slot[key] = body[key];
  return slot;
}

}  // namespace

// Checks that the client belongs to the owner, then inserts under a freshly drawn code. Sold
// lines, the opening status and the schedule check are not handled here; the create route adds
// them around this call.
std::string create_booking(Context& ctx, const std::string& owner_id, const BookingDraft& d) {
  if (d.client_id && !client_json(ctx.db, owner_id, *d.client_id)) throw HttpError(404, "Client not found");
  std::string id = new_id();
  const std::int64_t now = ctx.clock.now_ms();
  // The id stays the same and only the code is drawn again. After four failed inserts the error is
  // passed on.
  for (int attempt = 0;; ++attempt) {
    try {
      booking_store::insert(ctx.db, id, owner_id, new_booking_code(), d, now);
      return id;
    } catch (const std::runtime_error& e) {
      // A clash of codes is astronomically rare; anything else is a real failure.
      if (attempt >= 3 || std::string(e.what()).find("booking_code") == std::string::npos) throw;
    }
  }
}

Json booking_json(Context& ctx, const std::string& booking_id, const std::string& viewer_id) {
  // The fields below are read by position, from 0 for id to 37 for calendar_id, so a new column
  // goes at the end of this list.
  auto r = ctx.db.query_one(
      "SELECT id, owner_id, booking_code, client_id, title, event_title, status, booking_type, workflow_mode, "
      "payment_mode, is_standalone, event_date, event_end_date, event_time, event_end_time, event_hours, is_all_day, "
      "event_location, headcount, delivery_date, service_name, base_price, location_fee, total_amount, deposit_percent, "
      "deposit_amount, discount_percent, discount_amount, vat_rate, vat_amount, tax_label, amount_paid, "
      "payment_due_date, invoice_shared_at, custom_note, created_at, lead_id, calendar_id "
      "FROM bookings WHERE id = ?",
      {booking_id});
  if (!r) throw HttpError(404, "Booking not found");
  const std::string owner_id = r->text(1);
  // Besides judging the viewer, the result decides which galleries are listed and whether the
  // access block is added.
  BookingAccess access = reach_booking(ctx.db, viewer_id, booking_id, kSharedWith);
  auto owner = ctx.accounts.find(owner_id);
  Json client = nullptr;
  // A missing client is not an error: clientId stays null and the client names become empty
  // strings.
  if (!r->is_null(3)) {
    if (auto c = client_json(ctx.db, owner_id, r->text(3))) client = *c;
  }
  const std::string client_name = client.is_object() ? client["name"].get<std::string>() : "";
  Json events = Json::array();
  // total_photos counts files of kind 'proof' only, so other files in a gallery do not show in it.
  for (const Row& g : ctx.db.query(
           "SELECT id, title, event_date, event_time, sort_order, status, "
           "(SELECT COUNT(*) FROM gallery_files f WHERE f.gallery_id = galleries.id AND f.kind = 'proof') "
           "FROM galleries WHERE booking_id = ? ORDER BY sort_order, created_at, id",
           {booking_id})) {
    if (!access.sees_gallery(g.text(0))) continue;
    events.push_back({{"_id", g.text(0)},
                      {"id", g.text(0)},
                      {"title", g.text(1)},
                      {"eventDate", opt_text(g, 2)},
                      {"eventTime", opt_text(g, 3)},
                      {"sortOrder", g.integer(4)},
                      {"status", g.text(5)},
                      {"total_photos", g.integer(6)}});
  }
  // Several values are given under two keys, such as bookingCode and booking_code or _id and id,
  // and each pair has to change together.
  Json b = {{"_id", r->text(0)},
            {"id", r->text(0)},
            {"bookingCode", r->text(2)},
            {"booking_code", r->text(2)},
            {"title", r->text(4)},
            {"eventTitle", r->text(5)},
            {"status", r->text(6)},
            {"group", group_of(r->text(6))},
            {"bookingType", r->text(7)},
            {"workflowMode", r->text(8)},
            {"paymentMode", r->text(9)},
            {"isStandalone", r->integer(10) != 0},
            {"eventDate", opt_text(*r, 11)},
            {"eventEndDate", opt_text(*r, 12)},
            {"eventTime", opt_text(*r, 13)},
            {"eventEndTime", opt_text(*r, 14)},
            {"eventHours", opt_number(*r, 15)},
            {"isAllDay", r->integer(16) != 0},
            {"eventLocation", opt_text(*r, 17)},
            {"headcount", r->is_null(18) ? Json(nullptr) : Json(r->integer(18))},
            {"deliveryDate", opt_text(*r, 19)},
            {"serviceName", opt_text(*r, 20)},
            {"basePrice", r->number(21)},
            {"locationFee", r->number(22)},
            {"totalAmount", r->number(23)},
            {"depositPercent", opt_number(*r, 24)},
            {"depositAmount", r->number(25)},
            {"discountPercent", opt_number(*r, 26)},
            {"discountAmount", opt_number(*r, 27)},
            {"vatRate", opt_number(*r, 28)},
            {"vatAmount", opt_number(*r, 29)},
            {"taxLabel", opt_text(*r, 30)},
            {"amountPaid", r->number(31)},
            {"paymentDueDate", opt_text(*r, 32)},
            {"invoiceSharedAt", r->is_null(33) ? Json(nullptr) : Json(iso8601_utc(r->integer(33)))},
            {"customNote", opt_text(*r, 34)},
            {"createdAt", iso8601_utc(r->integer(35))},
            {"leadId", opt_text(*r, 36)},
            {"calendarId", opt_text(*r, 37)},
            {"userId", owner_id},
            {"clientId", client},
            {"clientName", client_name},
            {"client_name", client_name},
            {"client_avatar_url", client.is_object() ? client["avatarUrl"] : Json(nullptr)},
            {"isShared", !access.owner},
            {"is_shared", !access.owner},
            {"owner", {{"name", owner ? owner->name : ""}, {"avatar_url", nullptr}}},
            {"owner_name", owner ? owner->name : ""},
            {"studio",
             {{"name", owner ? (owner->studio_name.empty() ? owner->name : owner->studio_name) : ""},
              {"location", owner ? owner->studio_location : ""},
              {"email", owner ? owner->email : ""},
              {"logo_url", nullptr}}},
            {"events", events},
            {"extraDeliverableInvoices", extra_invoices_json(ctx.db, booking_id)}};
  // update replaces keys that already exist, so pricing_json wins over a key set above.
  b.update(pricing_json(ctx.db, booking_id));
  if (!access.owner)
    b["access"] = {{"allowed_event_ids", access.allowed_event_ids}, {"permissions", access.permissions}};
  return b;
}

void register_booking_routes(Router& router, Context& ctx) {
  migrate(ctx.db);

  router.post("/bookings", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    Json body = call.json();
    std::string id;
    // Client, booking and pricing are stored together or not at all, so a schedule clash also
    // undoes a client just created. Order matters: create_booking needs the client's id,
    // store_pricing needs the booking's row, and open needs the total.
    ctx.db.transaction([&] {
      BookingDraft draft = read_draft(ctx, me, body);
      PricingChange pricing = read_pricing(ctx.db, me, body);
      check_schedule_clash(ctx, me, body, std::nullopt);
      id = create_booking(ctx, me, draft);
      store_pricing(ctx.db, id, pricing);
      booking_store::open(ctx.db, id);
    });
    reply_json(call.res, 201, {{"booking", booking_json(ctx, id, me)}});
  });

  router.get("/bookings", [&ctx](Call& call) {
    ListFilter f;
    f.viewer = call.principal().user_id;
    f.shared_only = query_flag(call, "shared_only").value_or(false);
    f.owned_only = query_flag(call, "owned_only").value_or(false);
    f.standalone_only = query_flag(call, "standalone_only").value_or(false);
    read_group_status_search(call, f);
    reply_json(call.res, 200, list_bookings(ctx, f, read_page(call, 100, 200)));
  });

  router.patch("/bookings/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    reach_booking(ctx.db, me, id, kOwnerOnly);
    Json body = call.json();
    // contains finds no key in an array or a string, so the presence tests in edited_columns would
    // skip such a body's content without an error.
    if (!body.is_object()) throw HttpError(400, "The body must be an object");
    ctx.db.transaction([&] {
      PricingChange pricing = read_pricing(ctx.db, me, body);
      auto cols = edited_columns(body);
      // Gives 1 once the invoice has been shared or any money is paid. It is read in the same
      // transaction as the write it guards.
      auto state = ctx.db.query_one(
          "SELECT invoice_shared_at IS NOT NULL OR amount_paid > 0 FROM bookings WHERE id = ?", {id});
      // Other fields stay editable when the price is locked: a new title alone passes, but sent
      // along with a price change it is refused too.
      if (pricing.changes_price() && state->integer(0) != 0)
        throw HttpError(409, "Pricing is locked once the invoice is shared or a payment is recorded",
                        "pricing_locked");
      // The clash check runs only when the edit names a date, time, all-day or calendar column, so
      // renaming a booking that already overlaps another is not refused.
      const bool moves = std::any_of(cols.begin(), cols.end(), [](const auto& c) {
        return c.first == "event_date" || c.first == "event_end_date" || c.first == "event_time" ||
               c.first == "event_end_time" || c.first == "is_all_day" || c.first == "calendar_id";
      });
      // Comes before edit because edited_slot lays the body over the row as still stored. The id
      // names the booking being moved; the create route has none yet and passes nullopt.
      if (moves) check_schedule_clash(ctx, me, edited_slot(ctx.db, id, body), id);
      booking_store::edit(ctx.db, id, cols, ctx.clock.now_ms());
      store_pricing(ctx.db, id, pricing);
    });
    reply_json(call.res, 200, {{"booking", booking_json(ctx, id, me)}});
  });

  router.get("/bookings/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    reach_booking(ctx.db, me, call.param("id"), kSharedWith);
    reply_json(call.res, 200, {{"booking", booking_json(ctx, call.param("id"), me)}});
  });

  router.get("/clients/{id}/bookings", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    // Another studio's client gives 404 rather than an empty list.
    if (!client_json(ctx.db, me, call.param("id"))) throw HttpError(404, "Client not found");
    ListFilter f;
    f.viewer = me;
    f.owned_only = true;
    f.client_id = call.param("id");
    f.q = search_text(call);
    reply_json(call.res, 200, list_bookings(ctx, f, read_page(call, 50, 200)));
  });

  // The bookings of a studio the user works for that the studio added them to.
  router.get("/team-members/memberships/{id}/bookings", [&ctx](Call& call) {
    ListFilter f;
    f.viewer = call.principal().user_id;
    // An ill-formed id skips the query and gets the same 404 as a membership that is missing,
    // inactive or someone else's.
    auto studio = is_record_id(call.param("id"))
                      ? ctx.db.query_one(
                            "SELECT owner_id FROM team_invites WHERE id = ? AND member_user_id = ? AND "
                            "status = 'active'",
                            {call.param("id"), f.viewer})
                      : std::nullopt;
    if (!studio) throw HttpError(404, "Membership not found");
    // The membership is swapped for its studio's owner id. kVisible still applies, so the list
    // holds only bookings the user was added to, not all of that studio's.
    f.studio_id = studio->text(0);
    read_group_status_search(call, f);
    reply_json(call.res, 200, list_bookings(ctx, f, read_page(call, 100, 200)));
  });
}

}  // namespace pelgo::service
