/*
 * Stores and reads a studio's expenses and their categories, and serves the owner's routes for
 * both. Input passes through read_expense_draft, which checks the fields, and then insert_expense
 * or update_expense, which check that the linked booking and category belong to the owner before
 * writing. Results are read back through one shared SELECT, so lists and single answers have the
 * same shape. The functions outside the anonymous namespace take an owner id and, where it
 * matters, a logger id, which lets other code use them for a team member or a bucket withdrawal.
 */
#include "money/money_expenses.hpp"

#include "money/money_amounts.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {

namespace {

Value opt(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }

// Reads columns by their position in kSelect. The scope is not stored: it is "booking" when a
// booking id is set and "studio" otherwise.
Json expense_json(const Row& r) {
  Json j = {{"id", r.text(0)},
            {"_id", r.text(0)},
            {"title", r.text(1)},
            {"amount", r.number(2)},
            {"occurred_on", r.text(3)},
            {"note", r.is_null(4) ? Json(nullptr) : Json(r.text(4))},
            {"scope", r.is_null(5) ? "studio" : "booking"},
            {"booking_id", r.is_null(5) ? Json(nullptr) : Json(r.text(5))},
            {"category_id", r.is_null(7) ? Json(nullptr) : Json(r.text(7))},
            {"logged_by", r.is_null(8) ? Json(nullptr) : Json(r.text(8))}};
  // The label comes from the joined booking, so it is left out when that row is gone even though
  // booking_id still shows.
  if (!r.is_null(6)) j["booking_label"] = r.text(6);
  if (!r.is_null(9)) j["logged_by_name"] = r.text(9);
  return j;
}

// Left joins keep expenses that have no booking or logger. NULLIF turns empty text into NULL so
// that COALESCE moves on: an empty title with the event title "Gala" gives "Gala", and with both
// empty the label is "Project".
const char* kSelect =
    "SELECT e.id, e.title, e.amount, e.occurred_on, e.note, e.booking_id, "
    "COALESCE(NULLIF(b.title, ''), NULLIF(b.event_title, ''), CASE WHEN b.id IS NULL THEN NULL ELSE 'Project' END), "
    "e.category_id, e.logged_by, CASE WHEN e.logged_by IS NULL THEN NULL ELSE COALESCE(NULLIF(u.name, ''), "
    "'Team member') END FROM money_expenses e LEFT JOIN bookings b ON b.id = e.booking_id "
    "LEFT JOIN users u ON u.id = e.logged_by ";

Json one_expense(Database& db, const std::string& owner_id, const std::string& id) {
  auto r = db.query_one(std::string(kSelect) + "WHERE e.owner_id = ? AND e.id = ?", {owner_id, id});
  if (!r) throw HttpError(404, "Expense not found");
  return expense_json(*r);
}

// An id of the owner's `table`, else 404 naming `what`.
void require_owned(Database& db, const char* table, const std::string& owner_id, const std::string& id,
                   const char* what) {
  // The table name is joined into the SQL because a name cannot be bound as a parameter, so it has
  // to be a literal from the code, as it is at each call here. A malformed id skips the query.
  if (!is_record_id(id) ||
      !db.query_one(std::string("SELECT 1 FROM ") + table + " WHERE id = ? AND owner_id = ?", {id, owner_id}))
    throw HttpError(404, std::string(what) + " not found");
}

// The table declares no foreign key on booking_id or category_id, so this is where a link to a
// missing or another owner's record is stopped.
void check_links(Database& db, const std::string& owner_id, const ExpenseDraft& d) {
  if (d.booking_id) require_owned(db, "bookings", owner_id, *d.booking_id, "Booking");
  if (d.category_id) require_owned(db, "money_expense_categories", owner_id, *d.category_id, "Category");
}

// Absent, null and "" all mean no link or no text. Other values go through required_string.
std::optional<std::string> nullable_id(const Json& body, const char* key) {
  if (!body.contains(key) || body[key].is_null() ||
      (body[key].is_string() && body[key].get<std::string>().empty()))
    return std::nullopt;
  return fields::required_string(body, key);
}

// The category routes that change something answer with the whole list, so the client gets the new
// order and usage counts in one reply.
Json categories_answer(Database& db, const std::string& owner_id) {
  return {{"categories", list_categories(db, owner_id)}};
}

// A name of only spaces and tabs is refused. Unlike bucket names, category names may repeat.
std::string checked_category_name(const Json& body) {
  std::string name = fields::required_string(body, "name");
  if (name.find_first_not_of(" \t") == std::string::npos || name.size() > 60)
    throw HttpError(400, "'name' must be 1 to 60 characters");
  return name;
}

}  // namespace

void migrate_expenses(Database& db) {
  // Deleting the owner's user row removes their expenses, while deleting a team member only
  // empties logged_by, so the studio's totals stay the same.
  db.migrate(
      {"money_expenses",
       {"CREATE TABLE money_expense_categories (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) "
        "ON DELETE CASCADE, name TEXT NOT NULL, color TEXT, created_at INTEGER NOT NULL)",
        "CREATE TABLE money_expenses (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE "
        "CASCADE, title TEXT NOT NULL, amount REAL NOT NULL, occurred_on TEXT NOT NULL, note TEXT, "
        "booking_id TEXT, category_id TEXT, created_at INTEGER NOT NULL)",
        "CREATE INDEX money_expenses_owner ON money_expenses(owner_id, occurred_on)",
        // The team member who logged it; null for the owner's own.
        "ALTER TABLE money_expenses ADD COLUMN logged_by TEXT REFERENCES users(id) ON DELETE SET NULL"}});
}

// With `partial` false, title, amount and day are required and the optional fields are cleared
// when absent. With it true, an absent key keeps the value from `base`, while an explicit null
// clears an optional field. Links are not checked here; that waits until the draft is written.
ExpenseDraft read_expense_draft(const Json& body, const ExpenseDraft& base, bool partial) {
  ExpenseDraft d = base;
  if (!partial || body.contains("title")) {
    d.title = fields::required_string(body, "title");
    if (d.title.find_first_not_of(" \t\r\n") == std::string::npos)
      throw HttpError(400, "'title' must not be empty");
  }
  // An absent amount is read as null and refused as not being a number. Zero is refused too.
  if (!partial || body.contains("amount"))
    d.amount = money::check_amount(body.value("amount", Json()), "'amount'", {std::nullopt, true});
  // Stores only the day: "2026-03-01T10:00:00Z" becomes "2026-03-01". The text sorting and range
  // filters on this column rely on that form.
  if (!partial || body.contains("occurred_on"))
    d.occurred_on = money::day_of(body.value("occurred_on", Json()), "'occurred_on'");
  if (!partial || body.contains("note")) d.note = nullable_id(body, "note");
  if (!partial || body.contains("booking_id")) d.booking_id = nullable_id(body, "booking_id");
  if (!partial || body.contains("category_id")) d.category_id = nullable_id(body, "category_id");
  return d;
}

// Turns the JSON of expense_json back into a draft, to serve as the base of an edit. The values
// are given by position, so their order has to follow the fields of ExpenseDraft.
ExpenseDraft expense_draft_of(const Json& e) {
  auto text = [&](const char* k) {
    return e[k].is_string() ? std::optional<std::string>(e[k]) : std::nullopt;
  };
  return {e["title"], e["amount"], e["occurred_on"], text("note"), text("booking_id"), text("category_id")};
}

// Expects a draft that read_expense_draft has checked, or one built to the same rules, since only
// the links are tested here. The row is read back to pick up the booking label and the logger's
// name from the joins.
Json insert_expense(Context& ctx, const std::string& owner_id, const ExpenseDraft& d,
                    const std::optional<std::string>& logged_by) {
  check_links(ctx.db, owner_id, d);
  const std::string id = new_id();
  ctx.db.exec(
      "INSERT INTO money_expenses (id, owner_id, title, amount, occurred_on, note, booking_id, category_id, "
      "created_at, logged_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id, owner_id, d.title, d.amount, d.occurred_on, opt(d.note), opt(d.booking_id), opt(d.category_id),
       ctx.clock.now_ms(), opt(logged_by)});
  return one_expense(ctx.db, owner_id, id);
}

// Leaves logged_by and created_at alone, so an edit does not change whose expense it is. Only the
// owner is tested, not the logger; a caller acting for a team member has to check that first. An
// unknown id updates nothing and ends in the 404 of one_expense.
Json update_expense(Context& ctx, const std::string& owner_id, const std::string& id, const ExpenseDraft& d) {
  check_links(ctx.db, owner_id, d);
  ctx.db.exec(
      "UPDATE money_expenses SET title = ?, amount = ?, occurred_on = ?, note = ?, booking_id = ?, "
      "category_id = ? WHERE id = ? AND owner_id = ?",
      {d.title, d.amount, d.occurred_on, opt(d.note), opt(d.booking_id), opt(d.category_id), id, owner_id});
  return one_expense(ctx.db, owner_id, id);
}

void remove_expense(Database& db, const std::string& owner_id, const std::string& id,
                    const std::optional<std::string>& logged_by) {
  // With no logger the value is null and the condition lets any of the owner's expenses match;
  // with one, only that person's. A miss deletes nothing and raises nothing, so callers look the
  // expense up beforehand.
  const Value by = logged_by ? Value(*logged_by) : Value(nullptr);
  db.exec("DELETE FROM money_expenses WHERE id = ? AND owner_id = ? AND (? IS NULL OR logged_by = ?)",
          {id, owner_id, by, by});
}

Json list_expenses(Database& db, const std::string& owner_id, const std::optional<std::string>& logged_by) {
  Json out = Json::array();
  // Oldest day first, then by creation within a day. The member route pages backwards through this
  // order to show the newest first, so changing it here would change those pages.
  for (const Row& r :
       db.query(std::string(kSelect) + "WHERE e.owner_id = ? AND (? IS NULL OR e.logged_by = ?) "
                                       "ORDER BY e.occurred_on, e.created_at",
                {owner_id, opt(logged_by), opt(logged_by)}))
    out.push_back(expense_json(r));
  return out;
}

Json list_categories(Database& db, const std::string& owner_id) {
  Json out = Json::array();
  // The count comes from a subquery, so a category without expenses is listed with 0. Sorting
  // ignores the case of ASCII letters.
  for (const Row& r : db.query("SELECT c.id, c.name, c.color, (SELECT COUNT(*) FROM money_expenses e WHERE "
                               "e.category_id = c.id) FROM money_expense_categories c WHERE c.owner_id = ? "
                               "ORDER BY c.name COLLATE NOCASE",
                               {owner_id}))
    out.push_back({{"id", r.text(0)},
                   {"_id", r.text(0)},
                   {"name", r.text(1)},
                   {"color", r.is_null(2) ? Json(nullptr) : Json(r.text(2))},
                   {"usage_count", r.integer(3)}});
  return out;
}

void register_money_expense_routes(Router& router, Context& ctx) {
  // Creates the tables before any handler can query them.
  migrate_expenses(ctx.db);

  router.get("/money/expenses", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    auto from = call.query("from"), to = call.query("to");
    if (from) money::day_of(*from, "'from'");
    if (to) money::day_of(*to, "'to'");
    auto booking = call.query("booking_id"), category = call.query("category_id");
    Json out = Json::array();
    for (const Json& e : list_expenses(ctx.db, me)) {
      const std::string day = e["occurred_on"];
      // Both ends are included. Text comparison works because stored days are YYYY-MM-DD.
      if ((from && day < *from) || (to && day > *to)) continue;
      // An expense without a booking holds null here and so does not match a requested id.
      if (booking && e["booking_id"] != Json(*booking)) continue;
      if (category && e["category_id"] != Json(*category)) continue;
      out.push_back(e);
    }
    reply_json(call.res, 200, {{"expenses", out}});
  });

  router.post("/money/expenses", [&ctx](Call& call) {
    reply_json(call.res, 201,
               {{"expense",
                 insert_expense(ctx, call.principal().user_id, read_expense_draft(call.json(), {}, false))}});
  });

  router.patch("/money/expenses/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    // Tests the form of the id as well as the owner, which one_expense does not do for the form.
    require_owned(ctx.db, "money_expenses", me, id, "Expense");
    // The stored expense is the base, so keys missing from the body keep their values.
    ExpenseDraft d = read_expense_draft(call.json(), expense_draft_of(one_expense(ctx.db, me, id)), true);
    reply_json(call.res, 200, {{"expense", update_expense(ctx, me, id, d)}});
  });

  router.del("/money/expenses/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    require_owned(ctx.db, "money_expenses", me, call.param("id"), "Expense");
    remove_expense(ctx.db, me, call.param("id"));
    call.res.status = 204;
  });

  router.get("/money/expense-categories", [&ctx](Call& call) {
    reply_json(call.res, 200, categories_answer(ctx.db, call.principal().user_id));
  });

  router.post("/money/expense-categories", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    Json body = call.json();
    ctx.db.exec(
        "INSERT INTO money_expense_categories (id, owner_id, name, color, created_at) VALUES (?, ?, ?, ?, ?)",
        {new_id(), me, checked_category_name(body), opt(fields::optional_string(body, "color")),
         ctx.clock.now_ms()});
    reply_json(call.res, 201, categories_answer(ctx.db, me));
  });

  router.patch("/money/expense-categories/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    require_owned(ctx.db, "money_expense_categories", me, call.param("id"), "Category");
    Json body = call.json();
    // Name and colour are written separately, so a body with one of them leaves the other as it
    // is.
    if (body.contains("name"))
      ctx.db.exec("UPDATE money_expense_categories SET name = ? WHERE id = ?",
                  {checked_category_name(body), call.param("id")});
    if (auto color = fields::optional_string(body, "color"))
      ctx.db.exec("UPDATE money_expense_categories SET color = ? WHERE id = ?", {*color, call.param("id")});
    reply_json(call.res, 200, categories_answer(ctx.db, me));
  });

  router.del("/money/expense-categories/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    require_owned(ctx.db, "money_expense_categories", me, call.param("id"), "Category");
    // Expenses keep their amounts and lose the category.
    ctx.db.transaction([&] {
      // Nothing in the table clears category_id by itself, so it is done here, in the same
      // transaction as the delete; otherwise expenses would keep the id of a category that no
      // longer exists.
      ctx.db.exec("UPDATE money_expenses SET category_id = NULL WHERE category_id = ? AND owner_id = ?",
                  {call.param("id"), me});
      ctx.db.exec("DELETE FROM money_expense_categories WHERE id = ?", {call.param("id")});
    });
    reply_json(call.res, 200, categories_answer(ctx.db, me));
  });
}

}  // namespace pelgo::service
