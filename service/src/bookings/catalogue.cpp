/*
 * Serves two owner-scoped tables, services and add_ons, through one shared set of list, create,
 * update and delete handlers. A constant Table record tells the handlers which table, columns,
 * error text and converter functions to use. A request body passes through the field checkers into
 * column and value pairs, which become bound SQL parameters; rows come back through the record's
 * JSON converter. Updates and deletes first look the item up by id and owner, and their own
 * statements then filter by id alone. The two find functions give other code a short id, name and
 * price view of the same rows.
 */
#include "bookings/catalogue.hpp"

#include <cmath>

#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// The indexes on owner_id and created_at match the list query's filter and leading sort column.
// Optional columns are nullable, while price, flags and includes have defaults, so an insert may
// leave them out.
void migrate(Database& db) {
  db.migrate(
      {"catalogue",
       {"CREATE TABLE services (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
        "name TEXT NOT NULL, description TEXT, base_price REAL NOT NULL DEFAULT 0, duration_minutes INTEGER, "
        "is_all_day INTEGER NOT NULL DEFAULT 0, includes TEXT NOT NULL DEFAULT '[]', kind TEXT, "
        "resource_name TEXT, resource_kind TEXT, tier_label TEXT, included_headcount INTEGER, "
        "max_headcount INTEGER, is_active INTEGER NOT NULL DEFAULT 1, created_at INTEGER NOT NULL)",
        "CREATE INDEX services_owner ON services(owner_id, created_at)",
        "CREATE TABLE add_ons (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
        "name TEXT NOT NULL, price REAL NOT NULL DEFAULT 0, description TEXT, created_at INTEGER NOT NULL)",
        "CREATE INDEX add_ons_owner ON add_ons(owner_id, created_at)"}});
}

// A text of exactly max passes. An empty result is handed on as it is, and the caller decides
// whether that means NULL or an error.
std::optional<std::string> text_field(const Json& body, const char* key, std::size_t max) {
  auto v = fields::optional_string(body, key);
  if (v && v->size() > max)
    throw HttpError(400, std::string("'") + key + "' is longer than " + std::to_string(max) + " characters");
  return v;
}

// Rejects a name made only of spaces, tabs or line breaks, but returns an accepted one untrimmed:
// "  Gold " is stored with its spaces.
std::string required_name(const Json& body) {
  auto name = text_field(body, "name", 200);
  if (!name || name->find_first_not_of(" \t\r\n") == std::string::npos)
    throw HttpError(400, "'name' is required");
  return *name;
}

// Absent and null both give nothing, which callers take as "leave the price alone". Both 0 and
// 1e12 are accepted.
std::optional<double> price_field(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // The type test must come first, since get<double>() throws on a text. The isfinite test is
  // needed because NaN compares false with both bounds and would slip past them.
  if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
      it->get<double>() > 1e12)
    throw HttpError(400, std::string("'") + key + "' must be a number of at least 0");
  return it->get<double>();
}

std::optional<std::int64_t> count_field(const Json& body, const char* key) {
  auto v = fields::optional_integer(body, key);
  if (v && *v < 0) throw HttpError(400, std::string("'") + key + "' must be a number of at least 0");
  return v;
}

// Nothing becomes SQL NULL here, and the two functions below turn NULL back into JSON null.
Value opt(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }
Value opt(const std::optional<std::int64_t>& v) { return v ? Value(*v) : Value(nullptr); }
Json opt_text(const Row& r, std::size_t i) { return r.is_null(i) ? Json(nullptr) : Json(r.text(i)); }
Json opt_int(const Row& r, std::size_t i) { return r.is_null(i) ? Json(nullptr) : Json(r.integer(i)); }

// service_json reads these by position, from id at 0 to is_active at 13. Inserting or moving a
// column here means renumbering the indexes there.
constexpr const char* kServiceColumns =
    "id, name, description, base_price, duration_minutes, is_all_day, includes, kind, resource_name, resource_kind, "
    "tier_label, included_headcount, max_headcount, is_active";

Json service_json(const Row& r) {
  return {{"_id", r.text(0)},
          {"id", r.text(0)},
          {"name", r.text(1)},
          {"description", opt_text(r, 2)},
          {"basePrice", r.number(3)},
          {"durationMinutes", opt_int(r, 4)},
          {"isAllDay", r.integer(5) != 0},
          {"includes", Json::parse(r.text(6), nullptr, false)},
          {"kind", opt_text(r, 7)},
          {"resourceName", opt_text(r, 8)},
          {"resourceKind", opt_text(r, 9)},
          {"tierLabel", opt_text(r, 10)},
          {"includedHeadcount", opt_int(r, 11)},
          {"maxHeadcount", opt_int(r, 12)},
          {"isActive", r.integer(13) != 0}};
}

Json add_on_json(const Row& r) {
  return {{"_id", r.text(0)},
          {"id", r.text(0)},
          {"name", r.text(1)},
          {"price", r.number(2)},
          {"description", opt_text(r, 3)}};
}

// Null clears the list to "[]", as the column is NOT NULL. An accepted array is stored as JSON
// text, which service_json parses again without throwing.
std::string includes_of(const Json& body) {
  auto it = body.find("includes");
  if (it == body.end() || it->is_null()) return "[]";
  if (!it->is_array() || it->size() > 50) throw HttpError(400, "'includes' must be a list of up to 50 texts");
  for (const auto& v : *it)
    if (!v.is_string() || v.get<std::string>().size() > 200)
      throw HttpError(400, "'includes' must be a list of up to 50 texts");
  return it->dump();
}

// The columns a create or update body sets, with their values; names are fixed here, never
// taken from the body.
std::vector<std::pair<std::string, Value>> service_columns(const Json& body, bool creating) {
  std::vector<std::pair<std::string, Value>> cols;
  // Creating always demands a name; an update checks it only when the key is present, so a patch
  // can't blank it.
  if (creating || body.contains("name")) cols.emplace_back("name", required_name(body));
  // The contains test separates an absent key, which keeps the stored value, from a present one
  // whose reader returns nothing, which writes NULL.
  if (body.contains("description"))
    cols.emplace_back("description", opt(text_field(body, "description", 2000)));
  // A null price adds no column: a create then gets the table default of 0, and an update keeps
  // the old price.
  if (auto p = price_field(body, "basePrice")) cols.emplace_back("base_price", *p);
  if (body.contains("durationMinutes"))
    cols.emplace_back("duration_minutes", opt(count_field(body, "durationMinutes")));
  if (auto v = fields::optional_bool(body, "isAllDay")) cols.emplace_back("is_all_day", std::int64_t{*v});
  if (body.contains("includes")) cols.emplace_back("includes", includes_of(body));
  for (auto [key, col] : {std::pair{"kind", "kind"},
                          {"resourceName", "resource_name"},
                          {"resourceKind", "resource_kind"},
                          {"tierLabel", "tier_label"}})
    if (body.contains(key)) cols.emplace_back(col, opt(text_field(body, key, 200)));
  for (auto [key, col] :
       {std::pair{"includedHeadcount", "included_headcount"}, {"maxHeadcount", "max_headcount"}})
    if (body.contains(key)) cols.emplace_back(col, opt(count_field(body, key)));
  if (auto v = fields::optional_bool(body, "isActive")) cols.emplace_back("is_active", std::int64_t{*v});
  return cols;
}

std::vector<std::pair<std::string, Value>> add_on_columns(const Json& body, bool creating) {
  std::vector<std::pair<std::string, Value>> cols;
  if (creating || body.contains("name")) cols.emplace_back("name", required_name(body));
  if (auto p = price_field(body, "price")) cols.emplace_back("price", *p);
  if (body.contains("description"))
    cols.emplace_back("description", opt(text_field(body, "description", 2000)));
  return cols;
}

// The name and columns are spliced straight into SQL text, so they must be constants and never
// request data. The order of columns must match the indexes used by to_json.
struct Table {
  const char* name;
  const char* columns;
  const char* not_found;
  Json (*to_json)(const Row&);
  std::vector<std::pair<std::string, Value>> (*read)(const Json&, bool);
};

const Table kServices{"services", kServiceColumns, "Package not found", service_json, service_columns};
const Table kAddOns{"add_ons", "id, name, price, description", "Add-on not found", add_on_json,
                    add_on_columns};

// A malformed id, an unknown id and another owner's id all give the same 404, so a reply doesn't
// reveal that someone else's item exists.
Json item_of(Database& db, const Table& t, const std::string& owner, const std::string& id) {
  if (!is_record_id(id)) throw HttpError(404, t.not_found);
  auto r = db.query_one(
      std::string("SELECT ") + t.columns + " FROM " + t.name + " WHERE id = ? AND owner_id = ?", {id, owner});
  if (!r) throw HttpError(404, t.not_found);
  return t.to_json(*r);
}

// Names, marks and args grow in step, so each value lines up with its column. An add-on body with
// name and price gives "(id, owner_id, created_at, name, price)" with five marks; columns not
// named take their table defaults.
std::string create(Context& ctx, const Table& t, const std::string& owner, const Json& body) {
  auto cols = t.read(body, true);
  std::string id = new_id();
  std::string names = "id, owner_id, created_at", marks = "?, ?, ?";
  std::vector<Value> args{id, owner, ctx.clock.now_ms()};
  for (auto& [col, v] : cols) {
    names += ", " + col;
    marks += ", ?";
    args.push_back(v);
  }
  ctx.db.exec(std::string("INSERT INTO ") + t.name + " (" + names + ") VALUES (" + marks + ")", args);
  return id;
}

void update(Context& ctx, const Table& t, const std::string& owner, const std::string& id, const Json& body) {
  // Called for its 404 only. It must stay ahead of the UPDATE, whose WHERE doesn't test the owner.
  item_of(ctx.db, t, owner, id);
  auto cols = t.read(body, false);
  // With no columns the statement would have an empty SET list, which is invalid SQL, so a body
  // without known fields changes nothing.
  if (cols.empty()) return;
  std::string set;
  std::vector<Value> args;
  for (auto& [col, v] : cols) {
    set += (set.empty() ? "" : ", ") + col + " = ?";
    args.push_back(v);
  }
  // The id goes last because its mark follows those of the SET list: name and price give "name =
  // ?, price = ?" and then "id = ?".
  args.push_back(id);
  ctx.db.exec(std::string("UPDATE ") + t.name + " SET " + set + " WHERE id = ?", args);
}

// The sql must select id, name and price in that order, and take the id before the owner as its
// parameters.
std::optional<CatalogueItem> find(Database& db, const char* sql, const std::string& owner,
                                  const std::string& id) {
  if (!is_record_id(id)) return std::nullopt;
  auto r = db.query_one(sql, {id, owner});
  if (!r) return std::nullopt;
  return CatalogueItem{r->text(0), r->text(1), r->number(2)};
}

// The handlers keep references to ctx and t and the bare key pointers, so all of these must
// outlive the router; the tables and keys passed below are constants and literals.
void register_table(Router& router, Context& ctx, const Table& t, const std::string& path,
                    const char* list_key, const char* item_key) {
  router.get(path, [&ctx, &t, list_key](Call& call) {
    PageRequest page = read_page(call, 100, 500);
    Json list = Json::array();
    // The id breaks ties between items created in the same millisecond, which keeps the order
    // stable from page to page. Inactive services are listed too.
    for (const Row& r : ctx.db.query(std::string("SELECT ") + t.columns + " FROM " + t.name +
                                         " WHERE owner_id = ? ORDER BY created_at, id LIMIT ? OFFSET ?",
                                     {call.principal().user_id, page.limit, page.skip}))
      list.push_back(t.to_json(r));
    reply_json(call.res, 200, {{list_key, list}});
  });
  router.post(path, [&ctx, &t, item_key](Call& call) {
    const std::string& me = call.principal().user_id;
    std::string id = create(ctx, t, me, call.json());
    // Reading the row back puts the column defaults in the reply as well as the values sent.
    reply_json(call.res, 201, {{item_key, item_of(ctx.db, t, me, id)}});
  });
  router.patch(path + "/{id}", [&ctx, &t, item_key](Call& call) {
    const std::string& me = call.principal().user_id;
    update(ctx, t, me, call.param("id"), call.json());
    reply_json(call.res, 200, {{item_key, item_of(ctx.db, t, me, call.param("id"))}});
  });
  // Bookings keep the name and price they sold at, so deleting an item leaves them whole.
  router.del(path + "/{id}", [&ctx, &t](Call& call) {
    const std::string& me = call.principal().user_id;
    // This ownership check guards the DELETE, which matches on id alone.
    item_of(ctx.db, t, me, call.param("id"));
    ctx.db.exec(std::string("DELETE FROM ") + t.name + " WHERE id = ?", {call.param("id")});
    call.res.status = 204;
  });
}

}  // namespace

// An inactive package is found as well, since the query doesn't test is_active.
std::optional<CatalogueItem> find_package(Database& db, const std::string& owner_id, const std::string& id) {
  return find(db, "SELECT id, name, base_price FROM services WHERE id = ? AND owner_id = ?", owner_id, id);
}

std::optional<CatalogueItem> find_add_on(Database& db, const std::string& owner_id, const std::string& id) {
  return find(db, "SELECT id, name, price FROM add_ons WHERE id = ? AND owner_id = ?", owner_id, id);
}

void register_catalogue_routes(Router& router, Context& ctx) {
  // The tables must exist before a handler can query them, so this runs ahead of the route
  // registration.
  migrate(ctx.db);
  register_table(router, ctx, kServices, "/services", "services", "service");
  register_table(router, ctx, kAddOns, "/add-ons", "addOns", "addOn");
}

}  // namespace pelgo::service
