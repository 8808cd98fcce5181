/*
 * Keeps a studio's clients in SQLite and serves them as JSON on the `/clients` routes. Input
 * passes through read_client_draft, which trims and checks it, before a statement binds it; output
 * passes through kClientColumns and read_client, which must agree on column order. Handlers that
 * take an id call owned_client_id first, so the writes after it can go by the id alone. The
 * migration runs before the routes are added, because the handlers need the table.
 */
#include "people/clients.hpp"

#include "people/accounts.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

void migrate(Database& db) {
  db.migrate(
      {"clients",
       {"CREATE TABLE clients (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE, "
        "name TEXT NOT NULL, email TEXT, phone TEXT, instagram_handle TEXT, avatar_url TEXT, channel TEXT, "
        "handle TEXT, lead_id TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
        "CREATE INDEX clients_owner_name ON clients(owner_id, name COLLATE NOCASE)"}});
}

std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  // An all-blank string has to leave here, because substr with npos as its start throws. Otherwise
  // "  Ann " gives b = 2 and a last position of 4, so 4 - 2 + 1 = 3 characters are kept.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A blank value is no value; a long one is refused by name.
std::optional<std::string> contact(const Json& body, const char* key, std::size_t max) {
  auto v = fields::optional_string(body, key);
  if (!v) return std::nullopt;
  std::string t = trimmed(*v);
  if (t.empty()) return std::nullopt;
  if (t.size() > max)
    throw HttpError(400, std::string("'") + key + "' is longer than " + std::to_string(max) + " characters");
  return t;
}

// read_client reads these columns by position, so change both together. COALESCE turns the NULL
// that SUM gives for a client without bookings into 0. MAX works per booking: 300 total with 100
// paid adds 100 to revenue and 200 to outstanding, while 300 total with 350 paid adds 350 and 0,
// so an overpaid booking does not lower what the others still owe.
constexpr const char* kClientColumns =
    "c.id, c.name, c.email, c.phone, c.instagram_handle, c.avatar_url, c.channel, c.handle, "
    "(SELECT COALESCE(SUM(MAX(b.amount_paid, 0)), 0) FROM bookings b WHERE b.client_id = c.id AND b.status <> 'cancelled'), "
    "(SELECT COALESCE(SUM(MAX(b.total_amount - b.amount_paid, 0)), 0) FROM bookings b WHERE b.client_id = c.id "
    "AND b.status <> 'cancelled'), c.created_at ";

Json read_client(const Row& r) {
  auto text_or_null = [&](std::size_t i) { return r.is_null(i) ? Json(nullptr) : Json(r.text(i)); };
  return {{"_id", r.text(0)},
          {"id", r.text(0)},
          {"name", r.text(1)},
          {"email", text_or_null(2)},
          {"phone", text_or_null(3)},
          {"instagramHandle", text_or_null(4)},
          {"avatarUrl", text_or_null(5)},
          {"channel", text_or_null(6)},
          {"handle", text_or_null(7)},
          {"totalRevenue", r.number(8)},
          {"outstanding", r.number(9)},
          {"isShared", false},
          {"createdAt", iso8601_utc(r.integer(10))}};
}

// A malformed id, an unknown id and another studio's id give the same 404, so the answer does not
// reveal that a client exists elsewhere.
std::string owned_client_id(Context& ctx, const Call& call) {
  const std::string& id = call.param("id");
  if (!is_record_id(id) || !ctx.db.query_one("SELECT 1 FROM clients WHERE id = ? AND owner_id = ?",
                                             {id, call.principal().user_id}))
    throw HttpError(404, "Client not found");
  return id;
}

}  // namespace

ClientDraft read_client_draft(const Json& body) {
  ClientDraft d;
  d.name = trimmed(fields::required_string(body, "name"));
  if (d.name.empty()) throw HttpError(400, "Enter the client's name");
  if (d.name.size() > 200) throw HttpError(400, "'name' is longer than 200 characters");
  d.email = contact(body, "email", 254);
  if (d.email && !is_plausible_email(*d.email)) throw HttpError(400, "'email' is not an e-mail address");
  d.phone = contact(body, "phone", 40);
  d.instagram_handle = contact(body, "instagramHandle", 60);
  // contact returns no empty string, so front() has a character to read. One leading '@' is
  // dropped: "@ann" is stored as "ann".
  if (d.instagram_handle && d.instagram_handle->front() == '@') d.instagram_handle->erase(0, 1);
  return d;
}

// Stores the draft as it stands, so it must come from read_client_draft or be checked the same way
// beforehand. Absent contact fields become NULL, and one clock reading gives both timestamps the
// same value.
std::string create_client(Context& ctx, const std::string& owner_id, const ClientDraft& d) {
  std::string id = new_id();
  const std::int64_t now = ctx.clock.now_ms();
  auto opt = [](const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); };
  ctx.db.exec(
      "INSERT INTO clients (id, owner_id, name, email, phone, instagram_handle, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, owner_id, d.name, opt(d.email), opt(d.phone), opt(d.instagram_handle), now, now});
  return id;
}

std::optional<Json> client_json(Database& db, const std::string& owner_id, const std::string& client_id) {
  auto row = db.query_one(
      std::string("SELECT ") + kClientColumns + "FROM clients c WHERE c.id = ? AND c.owner_id = ?",
      {client_id, owner_id});
  if (!row) return std::nullopt;
  return read_client(*row);
}

void register_client_routes(Router& router, Context& ctx) {
  migrate(ctx.db);

  router.get("/clients", [&ctx](Call& call) {
    PageRequest page = read_page(call, 50, 200);
    std::string q = trimmed(call.query("q").value_or(""));
    if (q.size() > 200) throw HttpError(400, "'q' is longer than 200 characters");
    const std::string like = "%" + q + "%";
    const std::string where =
        "FROM clients c WHERE c.owner_id = ? AND (? = '' OR c.name LIKE ? OR c.email LIKE ? OR c.phone LIKE ? "
        "OR c.instagram_handle LIKE ?) ";
    // The arguments follow the placeholders in `where`: the owner, the blank test, then the
    // pattern four times. A blank q makes the blank test true and so selects all of the owner's
    // clients. The count takes these six; limit and offset are appended afterwards for the page
    // query.
    std::vector<Value> args{call.principal().user_id, q, like, like, like, like};
    std::int64_t total = ctx.db.query_one("SELECT COUNT(*) " + where, args)->integer(0);
    args.insert(args.end(), {Value(page.limit), Value(page.skip)});
    Json list = Json::array();
    // c.id breaks ties, so clients with equal names keep a fixed order from page to page.
    for (const Row& r : ctx.db.query(std::string("SELECT ") + kClientColumns + where +
                                         "ORDER BY c.name COLLATE NOCASE, c.id LIMIT ? OFFSET ?",
                                     args))
      list.push_back(read_client(r));
    // With 120 matches, skip 50 and 50 rows give 100 < 120, so more follow; skip 100 and 20 rows
    // give 120, and has_more is false.
    reply_json(call.res, 200,
               {{"clients", list},
                {"total", total},
                {"has_more", page.skip + static_cast<std::int64_t>(list.size()) < total}});
  });

  router.post("/clients", [&ctx](Call& call) {
    std::string id = create_client(ctx, call.principal().user_id, read_client_draft(call.json()));
    reply_json(call.res, 201, {{"client", *client_json(ctx.db, call.principal().user_id, id)}});
  });

  router.get("/clients/{id}", [&ctx](Call& call) {
    std::string id = owned_client_id(ctx, call);
    reply_json(call.res, 200, {{"client", *client_json(ctx.db, call.principal().user_id, id)}});
  });

  router.patch("/clients/{id}", [&ctx](Call& call) {
    std::string id = owned_client_id(ctx, call);
    Json body = call.json();
    // Every field is optional here; a present blank contact field clears it.
    Json merged = *client_json(ctx.db, call.principal().user_id, id);
    for (const char* key : {"name", "email", "phone", "instagramHandle"})
      if (body.contains(key)) merged[key] = body[key];
    // The merged client is checked as a whole, so an edit obeys the same rules as a new client. A
    // body with just a blank phone keeps the name and sets phone to NULL.
    ClientDraft d = read_client_draft(merged);
    auto opt = [](const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); };
    ctx.db.exec(
        "UPDATE clients SET name = ?, email = ?, phone = ?, instagram_handle = ?, updated_at = ? WHERE id = ?",
        {d.name, opt(d.email), opt(d.phone), opt(d.instagram_handle), ctx.clock.now_ms(), id});
    reply_json(call.res, 200, {{"client", *client_json(ctx.db, call.principal().user_id, id)}});
  });

  router.del("/clients/{id}", [&ctx](Call& call) {
    std::string id = owned_client_id(ctx, call);
    // The booking check and the delete share a transaction so that both act on the same state; the
    // 409 is thrown before the DELETE is reached.
    ctx.db.transaction([&] {
      if (ctx.db.query_one("SELECT 1 FROM bookings WHERE client_id = ? LIMIT 1", {id}))
        throw HttpError(409, "Only possible when the client has no bookings.");
      ctx.db.exec("DELETE FROM clients WHERE id = ?", {id});
    });
    call.res.status = 204;
  });
}

}  // namespace pelgo::service
