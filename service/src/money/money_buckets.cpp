/*
 * Splits recorded payments over an owner's buckets and serves the routes for buckets, rules,
 * withdrawals and movement history. allocate_to_buckets passes the stored rules to
 * money::allocate_payment, then raises a balance and writes a credit row for each share; the
 * withdraw route lowers a balance, writes a withdrawal row and adds an expense. The balance is a
 * stored figure, not a sum over movements, so a balance change and its movement belong in one
 * transaction. Handlers that change a record by its id alone first look it up under the caller's
 * id, which gives the 404 for another owner's record.
 */
#include "money/money_buckets.hpp"

#include <algorithm>
#include <cctype>

#include "money/money_amounts.hpp"
#include "money/money_expenses.hpp"
#include "money/money_figures.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "store/database.hpp"

namespace pelgo::service {

namespace {

// The accepted colours, compared letter for letter, so "#ef6461" in lower case is refused.
const char* const kColors[] = {"#EF6461", "#F2A65A", "#F4D35E", "#6A9C89",
                               "#4C86A8", "#7B6FD6", "#D66BA0", "#8B8D98"};

// Reads columns by position, in the order of kBucketColumns. A bucket without a target shows null,
// which differs from a target of 0.
Json bucket_json(const Row& r) {
  return {{"id", r.text(0)},
          {"_id", r.text(0)},
          {"name", r.text(1)},
          {"color", r.text(2)},
          {"target", r.optional_number(3) ? Json(*r.optional_number(3)) : Json(nullptr)},
          {"balance", r.number(4)}};
}

// Reads columns by position, in the order of kRuleColumns. allocate_to_buckets writes its own
// SELECT with the same order, so a new or moved column has to change in all three places.
Json rule_json(const Row& r) {
  return {{"id", r.text(0)},
          {"_id", r.text(0)},
          {"bucket_id", r.text(1)},
          {"amount_type", r.text(2)},
          {"trigger", r.text(3)},
          {"value", r.number(4)},
          {"name", r.is_null(5) ? Json(nullptr) : Json(r.text(5))},
          {"active", r.integer(6) != 0}};
}

// Ends in a space because callers append their WHERE clause directly.
const char* kBucketColumns = "SELECT id, name, color, target, balance FROM money_buckets ";
const char* kRuleColumns =
    "SELECT id, bucket_id, amount_type, trigger, value, name, active FROM money_rules ";

// The owner is part of the condition, so another owner's bucket is not found rather than
// forbidden. Several callers drop the result and use the call only for its 404.
Json one_bucket(Database& db, const std::string& owner_id, const std::string& id) {
  auto r = is_record_id(id)
               ? db.query_one(std::string(kBucketColumns) + "WHERE id = ? AND owner_id = ?", {id, owner_id})
               : std::nullopt;
  if (!r) throw HttpError(404, "Bucket not found");
  return bucket_json(*r);
}

Json one_rule(Database& db, const std::string& owner_id, const std::string& id) {
  auto r = is_record_id(id)
               ? db.query_one(std::string(kRuleColumns) + "WHERE id = ? AND owner_id = ?", {id, owner_id})
               : std::nullopt;
  if (!r) throw HttpError(404, "Rule not found");
  return rule_json(*r);
}

// Works byte by byte. The unsigned char parameter keeps tolower away from negative values, for
// which its behaviour is undefined.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Name (1 to 60 characters, unique ignoring case among the owner's buckets) and colour.
void check_bucket(Database& db, const std::string& owner_id, const std::string& name,
                  const std::string& color, const std::string& except_id) {
  // A name of only spaces and tabs counts as empty.
  auto first = name.find_first_not_of(" \t");
  if (first == std::string::npos || name.size() > 60)
    throw HttpError(400, "'name' must be 1 to 60 characters");
  if (std::find(std::begin(kColors), std::end(kColors), color) == std::end(kColors))
    throw HttpError(400, "'color' must be one of the bucket colours");
  // `except_id` leaves out the bucket being edited, so it can keep its name or change only its
  // case, such as "tax" to "Tax".
  for (const Row& r : db.query("SELECT id, name FROM money_buckets WHERE owner_id = ?", {owner_id}))
    if (r.text(0) != except_id && lower(r.text(1)) == lower(name))
      throw HttpError(409, "A bucket named “" + name + "” already exists");
}

// An absent or null target is stored as SQL NULL, and 0 is accepted. The PATCH route calls this
// only when the key is present, so there null clears the target while leaving the key out keeps
// it.
Value target_of(const Json& body) {
  if (!body.contains("target") || body["target"].is_null()) return nullptr;
  return money::check_amount(body["target"], "'target'");
}

// A rule's editable columns between reading and writing. The defaults are the starting point of a
// new rule; an edit fills them from the stored row.
struct RuleFields {
  std::string bucket_id, amount_type, trigger;
  double value = 0;
  std::optional<std::string> name;
  bool active = true;
};

// Lays the body over `r`. With `partial` false the bucket, type, trigger and value have to be
// given; with it true an absent key keeps what `r` holds. Nothing is written here, so a refused
// field leaves the stored rule as it was.
RuleFields read_rule(Database& db, const std::string& owner_id, const Json& body, RuleFields r,
                     bool partial) {
  if (!partial || body.contains("bucket_id")) {
    r.bucket_id = fields::required_string(body, "bucket_id");
    // Called for its 404, so a rule cannot point at another owner's bucket.
    one_bucket(db, owner_id, r.bucket_id);
  }
  if (!partial || body.contains("amount_type")) {
    r.amount_type = fields::required_string(body, "amount_type");
    if (r.amount_type != "percentage" && r.amount_type != "fixed")
      throw HttpError(400, "'amount_type' must be \"percentage\" or \"fixed\"");
  }
  if (!partial || body.contains("trigger")) {
    r.trigger = fields::required_string(body, "trigger");
    if (r.trigger != "every_payment" && r.trigger != "first_payment")
      throw HttpError(400, "'trigger' must be \"every_payment\" or \"first_payment\"");
  }
  // Has to follow the amount_type step, since the type decides the limit. A change of type alone
  // checks the kept value again: a fixed rule of 50 switched to "percentage" is refused, because
  // 50 is above 1.
  if (!partial || body.contains("value") || body.contains("amount_type")) {
    // On creation a missing value falls back to the default 0, which the check for a positive
    // amount refuses.
    const Json v = body.contains("value") ? body["value"] : Json(r.value);
    // A quarter of the payment is 0.25, not 25. Fixed amounts have no upper limit.
    r.value = r.amount_type == "percentage"
                  ? money::check_amount(v, "'value'", {1.0, true})  // a fraction of the payment
                  : money::check_amount(v, "'value'", {std::nullopt, true});
  }
  // Null clears the name; an absent key leaves it.
  if (body.contains("name"))
    r.name = body["name"].is_null() ? std::nullopt : fields::optional_string(body, "name");
  // Without a flag in the body the rule keeps its state, which is active for a new one.
  if (auto active = fields::optional_bool(body, "active")) r.active = *active;
  return r;
}

// Binds a missing text as SQL NULL rather than as an empty string.
Value opt(const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); }

}  // namespace

// Loads the rules, lets money::allocate_payment work out the shares, then books each share twice:
// on the bucket's balance and as a movement. It opens no transaction itself, so the caller's must
// cover the loop, or a failure halfway would leave some buckets credited and others not.
Json allocate_to_buckets(Database& db, std::int64_t now_ms, const ReceivedPaymentFacts& p) {
  Json rules = Json::array();
  std::map<std::string, std::string> rule_names;
  // Rules come in position order. Inactive ones are loaded too and carry their flag along in the
  // JSON. A rule without a name takes its bucket's name here, for use in the movement.
  for (const Row& r :
       db.query("SELECT r.id, r.bucket_id, r.amount_type, r.trigger, r.value, COALESCE(r.name, b.name), "
                "r.active FROM money_rules r JOIN money_buckets b ON b.id = r.bucket_id "
                "WHERE r.owner_id = ? ORDER BY r.position",
                {p.owner_id})) {
    rules.push_back(rule_json(r));
    rule_names[r.text(0)] = r.text(5);
  }
  Json credits = Json::array();
  for (const auto& a : money::allocate_payment(p.amount, rules, p.first_payment)) {
    // Adds to the stored balance in SQL, so two rules that fill the same bucket both count.
    // Rounding to cents at each step keeps binary noise from building up: 0.1 + 0.2 is stored as
    // 0.3.
    db.exec("UPDATE money_buckets SET balance = round(balance + ?, 2) WHERE id = ?", {a.amount, a.bucket_id});
    // Names and labels are copied into the row, so the history reads the same after a rule or
    // bucket is renamed or deleted.
    db.exec(
        "INSERT INTO money_movements (id, owner_id, bucket_id, type, amount, client_name, booking_label, booking_id, "
        "rule_name, note, payment_id, created_at) VALUES (?, ?, ?, 'credit', ?, ?, ?, ?, ?, NULL, ?, ?)",
        {new_id(), p.owner_id, a.bucket_id, a.amount, p.client_name, p.booking_label, p.booking_id,
         rule_names[a.rule_id], p.payment_id, now_ms});
    credits.push_back({{"bucket_id", a.bucket_id}, {"rule_id", a.rule_id}, {"amount", a.amount}});
  }
  return credits;
}

Json list_buckets(Database& db, const std::string& owner_id) {
  Json out = Json::array();
  // The id settles the order of buckets created in the same millisecond, which keeps the list
  // stable between calls.
  for (const Row& r :
       db.query(std::string(kBucketColumns) + "WHERE owner_id = ? ORDER BY created_at, id", {owner_id}))
    out.push_back(bucket_json(r));
  return out;
}

// The bucket id is bound twice: when it is null the first test is true and the owner's movements
// from all buckets are listed, otherwise the second test narrows them to one.
Json list_movements(Database& db, const std::string& owner_id, const std::optional<std::string>& bucket_id) {
  Json out = Json::array();
  // Credits of one payment share a created_at, so rowid breaks the tie and puts the later insert
  // first.
  for (const Row& r :
       db.query("SELECT id, bucket_id, type, amount, client_name, booking_label, booking_id, rule_name, "
                "note, created_at FROM money_movements WHERE owner_id = ? AND (? IS NULL OR bucket_id = ?) "
                "ORDER BY created_at DESC, rowid DESC",
                {owner_id, opt(bucket_id), opt(bucket_id)})) {
    Json t = {{"id", r.text(0)},
              {"bucket_id", r.text(1)},
              {"type", r.text(2)},
              {"amount", r.number(3)},
              {"created_at", iso8601_utc(r.integer(9))}};
    // These names match columns 4 to 8 in order. A null column leaves its key out, so a withdrawal
    // carries a note but no client, booking or rule name.
    const char* optional[] = {"client_name", "booking_label", "booking_id", "rule_name", "note"};
    for (std::size_t i = 0; i < 5; ++i)
      if (!r.is_null(4 + i)) t[optional[i]] = r.text(4 + i);
    out.push_back(t);
  }
  return out;
}

void register_money_bucket_routes(Router& router, Context& ctx) {
  // Runs before the routes are added, as their handlers need the tables. Rules reference their
  // bucket and go with it; movements hold a plain bucket_id without a reference, so they outlast
  // the bucket.
  ctx.db.migrate(
      {"money_buckets",
       {"CREATE TABLE money_buckets (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON "
        "DELETE CASCADE, name TEXT NOT NULL, color TEXT NOT NULL, target REAL, balance REAL NOT NULL DEFAULT 0, "
        "created_at INTEGER NOT NULL)",
        "CREATE TABLE money_rules (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL, bucket_id TEXT NOT NULL "
        "REFERENCES money_buckets(id) ON DELETE CASCADE, amount_type TEXT NOT NULL, trigger TEXT NOT NULL, "
        "value REAL NOT NULL, name TEXT, active INTEGER NOT NULL DEFAULT 1, position INTEGER NOT NULL)",
        "CREATE TABLE money_movements (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL, bucket_id TEXT NOT NULL, "
        "type TEXT NOT NULL, amount REAL NOT NULL, client_name TEXT, booking_label TEXT, booking_id TEXT, "
        "rule_name TEXT, note TEXT, payment_id TEXT, created_at INTEGER NOT NULL)",
        "CREATE INDEX money_movements_owner ON money_movements(owner_id, created_at)"}});

  router.get("/money/allocation-buckets", [&ctx](Call& call) {
    reply_json(call.res, 200, {{"buckets", list_buckets(ctx.db, call.principal().user_id)}});
  });

  router.post("/money/allocation-buckets", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    Json body = call.json();
    const std::string name = fields::required_string(body, "name"),
                      color = fields::required_string(body, "color");
    const std::string id = new_id();
    // The name check and the insert share one transaction, so the check belongs to the same unit
    // of work as the row it guards.
    ctx.db.transaction([&] {
      check_bucket(ctx.db, me, name, color, "");
      ctx.db.exec(
          "INSERT INTO money_buckets (id, owner_id, name, color, target, created_at) VALUES (?, ?, ?, ?, ?, ?)",
          {id, me, name, color, target_of(body), ctx.clock.now_ms()});
    });
    // Read back from the table, which supplies the starting balance of 0.
    reply_json(call.res, 201, one_bucket(ctx.db, me, id));
  });

  router.patch("/money/allocation-buckets/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    Json body = call.json();
    ctx.db.transaction([&] {
      // Supplies the values for keys the body leaves out, and the 404 for an unknown bucket.
      Json b = one_bucket(ctx.db, me, id);
      std::string name =
          body.contains("name") ? fields::required_string(body, "name") : b["name"].get<std::string>();
      std::string color =
          body.contains("color") ? fields::required_string(body, "color") : b["color"].get<std::string>();
      check_bucket(ctx.db, me, name, color, id);
      ctx.db.exec("UPDATE money_buckets SET name = ?, color = ? WHERE id = ?", {name, color, id});
      // Written apart from name and colour, because an explicit null has to clear the target and
      // an absent key must not touch it.
      if (body.contains("target"))
        ctx.db.exec("UPDATE money_buckets SET target = ? WHERE id = ?", {target_of(body), id});
    });
    reply_json(call.res, 200, one_bucket(ctx.db, me, id));
  });

  router.del("/money/allocation-buckets/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    // A DELETE that matches no row raises nothing, and the statements below do not test the owner,
    // so this lookup does both jobs.
    one_bucket(ctx.db, me, call.param("id"));
    ctx.db.transaction([&] {
      // Rules go first, so none is left pointing at a deleted bucket even where the foreign-key
      // cascade is not in force.
      ctx.db.exec("DELETE FROM money_rules WHERE bucket_id = ?", {call.param("id")});
      ctx.db.exec("DELETE FROM money_buckets WHERE id = ?", {call.param("id")});
    });
    call.res.status = 204;
  });

  // Moves money out of a bucket; the withdrawal is logged as a studio expense.
  router.post("/money/allocation-buckets/{id}/withdraw", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    Json body = call.json();
    // A missing amount is read as null and refused as not being a number; zero is refused too.
    double amount = money::check_amount(body.value("amount", Json()), "'amount'", {std::nullopt, true});
    auto category = fields::optional_string(body, "category_id");
    Json bucket;
    ctx.db.transaction([&] {
      // The balance is read inside the transaction that lowers it. Taking out exactly the whole
      // balance is allowed.
      bucket = one_bucket(ctx.db, me, id);
      if (amount > bucket["balance"].get<double>())
        throw HttpError(400, "'amount' is more than the bucket holds");
      const std::string note = "Withdrawn from " + bucket["name"].get<std::string>();
      // The note becomes the expense's title, dated with the current UTC day. An unknown category
      // raises a 404 in insert_expense, which happens before the balance is touched.
      insert_expense(ctx, me,
                     {note, amount, iso8601_utc(ctx.clock.now_ms()).substr(0, 10), std::nullopt, std::nullopt,
                      category && !category->empty() ? category : std::nullopt});
      ctx.db.exec("UPDATE money_buckets SET balance = round(balance - ?, 2) WHERE id = ?", {amount, id});
      ctx.db.exec(
          "INSERT INTO money_movements (id, owner_id, bucket_id, type, amount, note, created_at) "
          "VALUES (?, ?, ?, 'withdrawal', ?, ?, ?)",
          {new_id(), me, id, amount, note, ctx.clock.now_ms()});
      // Read again so that the reply shows the lowered balance.
      bucket = one_bucket(ctx.db, me, id);
    });
    reply_json(call.res, 200, bucket);
  });

  router.get("/money/allocation-buckets/{id}/transactions", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    // Without this lookup an unknown bucket would answer an empty list instead of a 404.
    one_bucket(ctx.db, me, call.param("id"));
    reply_json(call.res, 200, {{"transactions", list_movements(ctx.db, me, call.param("id"))}});
  });

  router.get("/money/allocation-transactions", [&ctx](Call& call) {
    reply_json(call.res, 200,
               {{"transactions", list_movements(ctx.db, call.principal().user_id, std::nullopt)}});
  });

  router.get("/money/allocation-rules", [&ctx](Call& call) {
    Json out = Json::array();
    for (const Row& r : ctx.db.query(std::string(kRuleColumns) + "WHERE owner_id = ? ORDER BY position",
                                     {call.principal().user_id}))
      out.push_back(rule_json(r));
    reply_json(call.res, 200, {{"rules", out}});
  });

  router.post("/money/allocation-rules", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    RuleFields r = read_rule(ctx.db, me, call.json(), {}, false);
    const std::string id = new_id();
    // A new rule goes after the owner's highest position: positions 1 and 3 give 4, and the first
    // rule gets 1. Gaps left by deleted rules do no harm, as position is used only for sorting.
    ctx.db.exec(
        "INSERT INTO money_rules (id, owner_id, bucket_id, amount_type, trigger, value, name, active, position) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM money_rules WHERE owner_id = ?))",
        {id, me, r.bucket_id, r.amount_type, r.trigger, r.value, opt(r.name), std::int64_t{r.active}, me});
    reply_json(call.res, 201, one_rule(ctx.db, me, id));
  });

  router.patch("/money/allocation-rules/{id}", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    const std::string id = call.param("id");
    Json current = one_rule(ctx.db, me, id);
    // The stored rule is the base the body is laid over. rule_json shows a missing name as null,
    // which has to become an empty optional again here.
    RuleFields base{current["bucket_id"],
                    current["amount_type"],
                    current["trigger"],
                    current["value"],
                    current["name"].is_string() ? std::optional<std::string>(current["name"]) : std::nullopt,
                    current["active"]};
    RuleFields r = read_rule(ctx.db, me, call.json(), base, true);
    // Position is not among the columns, so an edited rule keeps its place in the order.
    ctx.db.exec(
        "UPDATE money_rules SET bucket_id = ?, amount_type = ?, trigger = ?, value = ?, name = ?, active = ? "
        "WHERE id = ?",
        {r.bucket_id, r.amount_type, r.trigger, r.value, opt(r.name), std::int64_t{r.active}, id});
    reply_json(call.res, 200, one_rule(ctx.db, me, id));
  });

  router.del("/money/allocation-rules/{id}", [&ctx](Call& call) {
    // Gives the 404 for another owner's rule, which the DELETE by id alone would not notice.
    one_rule(ctx.db, call.principal().user_id, call.param("id"));
    ctx.db.exec("DELETE FROM money_rules WHERE id = ?", {call.param("id")});
    call.res.status = 204;
  });
}

}  // namespace pelgo::service
