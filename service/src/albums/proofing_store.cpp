/*
 * Keeps the comments and the approval decisions on album revisions in two SQL tables, and turns
 * both into JSON. The constructor creates the tables through a migration, so a store is ready for
 * use once it is built. Writes take their time from the clock, not from the caller. Comments are
 * read back through one shared column list and one row mapper, and both tables declare that their
 * rows go when the album is deleted.
 */
#include "albums/proofing_store.hpp"

#include "core/ids.hpp"

namespace pelgo::service::albums {
namespace {
// comment_from reads these columns by position, so a column added, dropped or moved here must
// change there too. resolved_at is stored but not read back.
const char* kCommentColumns =
    "id, revision, spread_index, spread_key, spread_label, photo_id, text, author_name, status, created_at";

ProofingComment comment_from(const Row& r) {
  return {r.text(0),   r.integer(1), static_cast<int>(r.integer(2)),
          r.text(3),   r.text(4),    r.text(5),
          r.text(6),   r.text(7),    r.text(8),
          r.integer(9)};
}
}  // namespace

ProofingStore::ProofingStore(Database& db, const Clock& clock) : db_(db), clock_(clock) {
  // The primary key (album_id, revision) allows one decision per revision, and decide() names the
  // same pair as its conflict target. The index serves comments(), which filters by album and
  // sorts by time.
  db_.migrate(
      {"album_proofing",
       {"CREATE TABLE album_comments (id TEXT PRIMARY KEY, album_id TEXT NOT NULL REFERENCES albums(id) ON DELETE CASCADE,"
        " revision INTEGER NOT NULL, spread_index INTEGER NOT NULL, spread_key TEXT NOT NULL, spread_label TEXT NOT NULL,"
        " photo_id TEXT NOT NULL,"
        " text TEXT NOT NULL, author_name TEXT NOT NULL, status TEXT NOT NULL, created_at INTEGER NOT NULL,"
        " resolved_at INTEGER)",
        "CREATE INDEX album_comments_album ON album_comments (album_id, created_at)",
        "CREATE TABLE album_approvals (album_id TEXT NOT NULL REFERENCES albums(id) ON DELETE CASCADE,"
        " revision INTEGER NOT NULL, status TEXT NOT NULL, author_name TEXT NOT NULL, note TEXT NOT NULL,"
        " decided_at INTEGER NOT NULL, PRIMARY KEY (album_id, revision))"}});
}

// Takes `c` by value and returns it completed. An id, status or created_at set by the caller is
// replaced, so a new comment starts out open; the revision and spread fields are stored as given.
ProofingComment ProofingStore::add_comment(const std::string& album_id, ProofingComment c) {
  c.id = new_id();
  c.status = "open";
  c.created_at = clock_.now_ms();
  db_.exec(
      "INSERT INTO album_comments (id, album_id, revision, spread_index, spread_key, spread_label, photo_id, text,"
      " author_name, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {c.id, album_id, c.revision, std::int64_t(c.spread_index), c.spread_key, c.spread_label, c.photo_id,
       c.text, c.author_name, c.status, c.created_at});
  return c;
}

std::vector<ProofingComment> ProofingStore::comments(const std::string& album_id) const {
  std::vector<ProofingComment> out;
  // Comments made in the same millisecond have equal created_at, and rowid then keeps them in the
  // order they were inserted.
  for (const Row& r : db_.query(std::string("SELECT ") + kCommentColumns +
                                    " FROM album_comments WHERE album_id = ? ORDER BY created_at, rowid",
                                {album_id}))
    out.push_back(comment_from(r));
  return out;
}

std::optional<ProofingComment> ProofingStore::set_status(const std::string& album_id,
                                                         const std::string& comment_id,
                                                         const std::string& status) {
  // Reopening clears the time it was resolved.
  const std::int64_t resolved_at = status == "resolved" ? clock_.now_ms() : 0;
  // NULLIF turns the 0 of a comment that is not resolved into NULL. With the album id in the
  // condition, a comment id paired with the wrong album changes no row and yields nullopt.
  if (db_.exec(
             "UPDATE album_comments SET status = ?, resolved_at = NULLIF(?, 0) WHERE id = ? AND album_id = ?",
             {status, resolved_at, comment_id, album_id})
          .changes == 0)
    return std::nullopt;
  // Reads the row back so the caller gets the whole comment with its new status; the row may be
  // gone if it was deleted between the two statements.
  auto r = db_.query_one(std::string("SELECT ") + kCommentColumns + " FROM album_comments WHERE id = ?",
                         {comment_id});
  return r ? std::optional(comment_from(*r)) : std::nullopt;
}

// A second decision on the same revision overwrites the first, so the table holds the latest one
// and no history. a.decided_at is ignored in favour of the clock.
void ProofingStore::decide(const std::string& album_id, std::int64_t revision, Approval a) {
  db_.exec(
      "INSERT INTO album_approvals (album_id, revision, status, author_name, note, decided_at) VALUES (?, ?, ?, ?, ?, ?)"
      " ON CONFLICT (album_id, revision) DO UPDATE SET status = excluded.status, author_name = excluded.author_name,"
      " note = excluded.note, decided_at = excluded.decided_at",
      {album_id, revision, a.status, a.author_name, a.note, clock_.now_ms()});
}

Approval ProofingStore::approval(const std::string& album_id, std::int64_t revision) const {
  auto r = db_.query_one(
      "SELECT status, author_name, note, decided_at FROM album_approvals WHERE album_id = ? AND revision = ?",
      {album_id, revision});
  // A default Approval has the status "pending", so an undecided revision needs no row.
  if (!r) return {};
  return {r->text(0), r->text(1), r->text(2), r->integer(3)};
}

}  // namespace pelgo::service::albums

namespace pelgo::service::albums {

nlohmann::json comment_json(const ProofingComment& c, const std::string& file_name) {
  nlohmann::json j = {{"id", c.id},
                      {"status", c.status},
                      {"revision", c.revision},
                      {"spread_index", c.spread_index},
                      {"spread_key", c.spread_key},
                      {"spread_label", c.spread_label},
                      {"text", c.text},
                      {"author_name", c.author_name},
                      {"created_at", iso8601_utc(c.created_at)}};
  // Empty values are left out rather than sent as "", so a reader tests for the key.
  if (!c.photo_id.empty()) j["photo_id"] = c.photo_id;
  if (!file_name.empty()) j["file_name"] = file_name;
  return j;
}

nlohmann::json approval_json(const Approval& a) {
  nlohmann::json j = {{"status", a.status}};
  // A pending approval has no author or time; its decided_at of 0 would otherwise read as a date
  // in 1970.
  if (a.status != "pending") {
    j["author_name"] = a.author_name;
    j["decided_at"] = iso8601_utc(a.decided_at);
    if (!a.note.empty()) j["note"] = a.note;
  }
  return j;
}

}  // namespace pelgo::service::albums
