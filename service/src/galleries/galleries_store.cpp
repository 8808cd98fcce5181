/*
 * Keeps galleries, their files and what clients do with them in SQLite tables, and turns rows back
 * into records. Reads pair a fixed column list with a reader function that picks values by index,
 * so the two must change together. Client actions first confirm that the file belongs to the
 * gallery, then write and refresh the gallery's updated_at. The status moves along as a side
 * effect of picking, submitting, uploading finals and publishing. Publishing and the download PIN
 * live in one settings row per booking, shared by its galleries and created by whichever setter
 * runs first.
 */
#include "galleries/galleries_store.hpp"

#include "core/crypto.hpp"
#include "core/ids.hpp"

namespace pelgo::service {
namespace {

// Two uniqueness rules here carry logic elsewhere: UNIQUE (gallery_id, kind, file_name) is what
// lets put_file treat a repeated name as a replacement, and PRIMARY KEY (file_id, email) is what
// INSERT OR IGNORE in set_like leans on. Most child tables point at galleries with ON DELETE
// CASCADE, so removal code deletes just the parent row.
void migrate(Database& db) {
  // The statements depend on their order: an index needs its table, and the closing ALTER needs
  // gallery_submissions. SQLite accepts a NOT NULL column in ADD COLUMN only with a non-null
  // default, hence the default there.
  db.migrate(
      {"galleries",
       {// A gallery ("event" inside its booking, "selection" in the studio-wide list).
        "CREATE TABLE galleries (id TEXT PRIMARY KEY, booking_id TEXT NOT NULL REFERENCES bookings(id) ON DELETE CASCADE, "
        "title TEXT NOT NULL DEFAULT '', event_date TEXT, event_time TEXT, sort_order INTEGER NOT NULL DEFAULT 0, "
        "status TEXT NOT NULL DEFAULT 'new', selection_limit INTEGER NOT NULL DEFAULT 0, "
        "selection_locked INTEGER NOT NULL DEFAULT 0, intended_for_album INTEGER NOT NULL DEFAULT 0, "
        "deliverables_payment_override INTEGER NOT NULL DEFAULT 0, selection_submitted_at INTEGER, delivered_at INTEGER, "
        "color_theme TEXT, custom_background TEXT, custom_text TEXT, custom_accent TEXT, font TEXT, cover_template TEXT, "
        "cover_date TEXT, spacing TEXT, roundness TEXT, thumbnail_size TEXT, music_source TEXT, music_track_id TEXT, "
        "music_start_seconds REAL, music_end_seconds REAL, cover_storage_key TEXT, cover_stream_uid TEXT, "
        "cover_focal_x REAL NOT NULL DEFAULT 0.5, cover_focal_y REAL NOT NULL DEFAULT 0.5, "
        "cover_start_seconds REAL NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
        "CREATE INDEX galleries_booking ON galleries(booking_id, sort_order)",
        // Proofs, finals ("edited") and extra deliverables; one record per name and kind.
        "CREATE TABLE gallery_files (id TEXT PRIMARY KEY, gallery_id TEXT NOT NULL REFERENCES galleries(id) ON DELETE CASCADE, "
        "kind TEXT NOT NULL CHECK (kind IN ('proof', 'edited', 'extra')), file_name TEXT NOT NULL, "
        "storage_key TEXT NOT NULL, size INTEGER NOT NULL DEFAULT 0, "
        "media_type TEXT NOT NULL DEFAULT 'image' CHECK (media_type IN ('image', 'video')), width INTEGER, height INTEGER, "
        "proof_storage_key TEXT, export_storage_key TEXT, poster_storage_key TEXT, "
        "renditions_version INTEGER NOT NULL DEFAULT 0, stream_uid TEXT, stream_status TEXT, duration_seconds REAL, "
        "cover_start_seconds REAL, captured_at TEXT, position INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, "
        "UNIQUE (gallery_id, kind, file_name))",
        "CREATE INDEX gallery_files_order ON gallery_files(gallery_id, kind, position)",
        "CREATE INDEX gallery_files_storage_key ON gallery_files(storage_key)",
        "CREATE INDEX gallery_files_stream ON gallery_files(stream_uid)",
        // What the client does on the gallery site, by the e-mail they gave.
        "CREATE TABLE gallery_picks (gallery_id TEXT NOT NULL REFERENCES galleries(id) ON DELETE CASCADE, "
        "file_id TEXT NOT NULL REFERENCES gallery_files(id) ON DELETE CASCADE, email TEXT NOT NULL, "
        "picked_at INTEGER NOT NULL, PRIMARY KEY (file_id, email))",
        "CREATE INDEX gallery_picks_gallery ON gallery_picks(gallery_id, email)",
        "CREATE TABLE gallery_likes (gallery_id TEXT NOT NULL REFERENCES galleries(id) ON DELETE CASCADE, "
        "file_id TEXT NOT NULL REFERENCES gallery_files(id) ON DELETE CASCADE, email TEXT NOT NULL, "
        "liked_at INTEGER NOT NULL, PRIMARY KEY (file_id, email))",
        "CREATE INDEX gallery_likes_gallery ON gallery_likes(gallery_id, email)",
        "CREATE TABLE gallery_comments (id TEXT PRIMARY KEY, gallery_id TEXT NOT NULL REFERENCES galleries(id) ON DELETE CASCADE, "
        "file_id TEXT NOT NULL REFERENCES gallery_files(id) ON DELETE CASCADE, email TEXT NOT NULL, body TEXT NOT NULL, "
        "created_at INTEGER NOT NULL)",
        "CREATE INDEX gallery_comments_gallery ON gallery_comments(gallery_id, created_at)",
        "CREATE TABLE gallery_submissions (gallery_id TEXT NOT NULL REFERENCES galleries(id) ON DELETE CASCADE, "
        "email TEXT NOT NULL, pick_count INTEGER NOT NULL, submitted_at INTEGER NOT NULL, PRIMARY KEY (gallery_id, email))",
        "CREATE TABLE gallery_downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "gallery_id TEXT NOT NULL REFERENCES galleries(id) ON DELETE CASCADE, email TEXT NOT NULL, kind TEXT NOT NULL, "
        "file_ids TEXT NOT NULL, created_at INTEGER NOT NULL)",
        "CREATE INDEX gallery_downloads_gallery ON gallery_downloads(gallery_id, id)",
        // One set for all galleries of a booking. The PIN is kept sealed under a key
        // derived from the master key: the studio may read it back, a copy of the
        // database alone gives nothing.
        "CREATE TABLE gallery_booking_settings (booking_id TEXT PRIMARY KEY REFERENCES bookings(id) ON DELETE CASCADE, "
        "require_download_pin INTEGER NOT NULL DEFAULT 0, download_pin_sealed TEXT, published_at INTEGER, "
        "unpublished_at INTEGER)",
        "CREATE TABLE gallery_defaults (owner_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE, "
        "selection_disclaimer TEXT, selection_disclaimer_enabled INTEGER NOT NULL DEFAULT 1)",
        // What was submitted, as it was: later picks do not change a submission.
        "ALTER TABLE gallery_submissions ADD COLUMN file_ids TEXT NOT NULL DEFAULT ''"}});
}

// The order is a contract with read_gallery, which reads by number: id is 0, color_theme 15,
// cover_start_seconds 33. Append new columns at the end; one inserted in the middle shifts the
// later indexes and puts values in the wrong fields.
constexpr const char* kGalleryColumns =
    "id, booking_id, title, event_date, event_time, sort_order, status, selection_limit, selection_locked, "
    "intended_for_album, deliverables_payment_override, selection_submitted_at, delivered_at, created_at, updated_at, "
    "color_theme, custom_background, custom_text, custom_accent, font, cover_template, cover_date, spacing, roundness, "
    "thumbnail_size, music_source, music_track_id, music_start_seconds, music_end_seconds, cover_storage_key, "
    "cover_stream_uid, cover_focal_x, cover_focal_y, cover_start_seconds";

// Expects a row selected with kGalleryColumns. Nullable columns go through the optional readers or
// an is_null test, so an unset value stays distinct from 0 or an empty text.
GalleryRecord read_gallery(const Row& r) {
  GalleryRecord g;
  g.id = r.text(0);
  g.booking_id = r.text(1);
  g.title = r.text(2);
  g.event_date = r.optional_text(3);
  g.event_time = r.optional_text(4);
  g.sort_order = r.integer(5);
  g.status = r.text(6);
  g.selection_limit = r.integer(7);
  g.selection_locked = r.integer(8) != 0;
  g.intended_for_album = r.integer(9) != 0;
  g.deliverables_payment_override = r.integer(10) != 0;
  // The null test keeps "not submitted" apart from a time of 0; the same holds for delivered_at
  // below.
  if (!r.is_null(11)) g.selection_submitted_at = r.integer(11);
  if (!r.is_null(12)) g.delivered_at = r.integer(12);
  g.created_at = r.integer(13);
  g.updated_at = r.integer(14);
  // A reference, not a copy: the assignments below fill the design inside g, which is what gets
  // returned.
  auto& d = g.design;
  d.color_theme = r.optional_text(15);
  d.custom_background = r.optional_text(16);
  d.custom_text = r.optional_text(17);
  d.custom_accent = r.optional_text(18);
  d.font = r.optional_text(19);
  d.cover_template = r.optional_text(20);
  d.cover_date = r.optional_text(21);
  d.spacing = r.optional_text(22);
  d.roundness = r.optional_text(23);
  d.thumbnail_size = r.optional_text(24);
  d.music_source = r.optional_text(25);
  d.music_track_id = r.optional_text(26);
  d.music_start_seconds = r.optional_number(27);
  d.music_end_seconds = r.optional_number(28);
  d.cover.storage_key = r.optional_text(29);
  d.cover.stream_uid = r.optional_text(30);
  d.cover.focal_x = r.number(31);
  d.cover.focal_y = r.number(32);
  d.cover.start_seconds = r.number(33);
  return g;
}

// Paired by position with read_file, from id at 0 to position at 18. created_at is left out
// because the record does not carry it, though the queries still sort by it.
constexpr const char* kFileColumns =
    "id, gallery_id, kind, file_name, storage_key, size, media_type, width, height, proof_storage_key, "
    "export_storage_key, poster_storage_key, renditions_version, stream_uid, stream_status, duration_seconds, "
    "cover_start_seconds, captured_at, position";

// Reverse of file_kind_name. The fallback to Proof covers the stored text 'proof'; the CHECK on
// the column permits no fourth value, but a kind added to the schema would silently read as a
// proof until it is added here.
FileKind kind_from(const std::string& name) {
  if (name == "edited") return FileKind::Edited;
  if (name == "extra") return FileKind::Extra;
  return FileKind::Proof;
}

// Expects a row selected with kFileColumns. Width and height stay unset when the column is NULL,
// so callers can tell unknown dimensions from zero.
GalleryFileRecord read_file(const Row& r) {
  GalleryFileRecord f;
  f.id = r.text(0);
  f.gallery_id = r.text(1);
  f.kind = kind_from(r.text(2));
  f.file_name = r.text(3);
  f.storage_key = r.text(4);
  f.size = r.integer(5);
  f.media_type = r.text(6);
  if (!r.is_null(7)) f.width = r.integer(7);
  if (!r.is_null(8)) f.height = r.integer(8);
  f.proof_storage_key = r.optional_text(9);
  f.export_storage_key = r.optional_text(10);
  f.poster_storage_key = r.optional_text(11);
  f.renditions_version = r.integer(12);
  f.stream_uid = r.optional_text(13);
  f.stream_status = r.optional_text(14);
  f.duration_seconds = r.optional_number(15);
  f.cover_start_seconds = r.optional_number(16);
  f.captured_at = r.optional_text(17);
  f.position = r.integer(18);
  return f;
}

// Binds an absent optional as SQL NULL instead of a zero or an empty text, which the optional
// readers above then turn back into an unset field.
template <typename T>
Value opt(const std::optional<T>& v) {
  if (!v) return nullptr;
  return Value(*v);
}

// Packs ids into one text column, for example {"a", "b"} into "a,b"; an empty list gives an empty
// text. There is no escaping, so an id must not contain a comma.
std::string join_ids(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
  return out;
}

// Undoes join_ids. Empty pieces are dropped, so "a,,b" gives {"a", "b"} and an empty text gives an
// empty list.
std::vector<std::string> split_ids(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t comma = text.find(',', start);
    // The last id has no comma after it, so the end of the text stands in for one. With "ab,cd"
    // the first round takes 0 to 2 and moves start to 3; the second finds no comma, takes 3 to 5
    // and moves start to 6, which ends the loop.
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) out.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// Holds the FROM clause and joins as well as the columns, and ends in a space so that callers can
// append their WHERE directly. Both joins are LEFT joins: a booking without a client or without a
// settings row is still found, and then counts as unpublished with no PIN required.
constexpr const char* kBookingColumns =
    "b.id, b.owner_id, b.booking_code, b.title, b.event_date, b.status, c.name, c.email, b.is_standalone, "
    "s.published_at IS NOT NULL, COALESCE(s.require_download_pin, 0), b.total_amount, b.amount_paid "
    "FROM bookings b LEFT JOIN clients c ON c.id = b.client_id "
    "LEFT JOIN gallery_booking_settings s ON s.booking_id = b.id ";

// Reads the thirteen columns of kBookingColumns by position. Client name and e-mail are optional
// because the client join may match nothing.
BookingRef read_booking(const Row& r) {
  BookingRef b;
  b.id = r.text(0);
  b.owner_id = r.text(1);
  b.booking_code = r.text(2);
  b.title = r.text(3);
  b.event_date = r.optional_text(4);
  b.status = r.text(5);
  b.client_name = r.optional_text(6);
  b.client_email = r.optional_text(7);
  b.is_standalone = r.integer(8) != 0;
  // The query has already reduced published_at to 0 or 1, so only the fact of publication arrives
  // here, not its time.
  b.published = r.integer(9) != 0;
  b.require_download_pin = r.integer(10) != 0;
  b.total_amount = r.number(11);
  b.amount_paid = r.number(12);
  return b;
}

}  // namespace

// These names are both the values stored in gallery_files.kind and the ones its CHECK allows, so
// changing a name needs a migration of the data and a matching change in kind_from.
const char* file_kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::Edited:
      return "edited";
    case FileKind::Extra:
      return "extra";
    case FileKind::Proof:
      break;
  }
  // Placed after the switch so that the function returns a valid name on every path, while the
  // switch itself has no default and a compiler can warn about an unhandled kind.
  return "proof";
}

// Migrates at construction, so the tables exist before another method can query them. pin_key both
// seals and opens the download PINs, so it has to stay the same for PINs that are already stored.
GalleryStore::GalleryStore(Database& db, const Clock& clock, std::string pin_key)
    : db_(db), clock_(clock), pin_key_(std::move(pin_key)) {
  migrate(db_);
}

std::optional<BookingRef> GalleryStore::booking_by_code(const std::string& code) const {
  // An empty or overlong code is answered as "not found" without a query.
  if (code.empty() || code.size() > 64) return std::nullopt;
  auto row = db_.query_one(std::string("SELECT ") + kBookingColumns + "WHERE b.booking_code = ?", {code});
  if (!row) return std::nullopt;
  return read_booking(*row);
}

// Same result as booking_by_code, but looked up by id; text that is not shaped like a record id
// counts as not found and never reaches the database.
std::optional<BookingRef> GalleryStore::booking(const std::string& booking_id) const {
  if (!is_record_id(booking_id)) return std::nullopt;
  auto row = db_.query_one(std::string("SELECT ") + kBookingColumns + "WHERE b.id = ?", {booking_id});
  if (!row) return std::nullopt;
  return read_booking(*row);
}

// The order is the studio's own sort_order. Creation time and then id break ties, so galleries
// with equal sort_order keep the same order from one call to the next.
std::vector<GalleryRecord> GalleryStore::galleries_of_booking(const std::string& booking_id) const {
  std::vector<GalleryRecord> out;
  for (const Row& r :
       db_.query(std::string("SELECT ") + kGalleryColumns +
                     " FROM galleries WHERE booking_id = ? ORDER BY sort_order, created_at, id",
                 {booking_id}))
    out.push_back(read_gallery(r));
  return out;
}

// A gallery that exists under another booking is reported exactly like one that does not exist, so
// callers can take the id from a request path and need no ownership check of their own between
// booking and gallery.
std::optional<GalleryRecord> GalleryStore::gallery_in_booking(const std::string& booking_id,
                                                              const std::string& gallery_id) const {
  auto g = gallery(gallery_id);
  if (!g || g->booking_id != booking_id) return std::nullopt;
  return g;
}

std::optional<GalleryRecord> GalleryStore::gallery(const std::string& gallery_id) const {
  if (!is_record_id(gallery_id)) return std::nullopt;
  auto row =
      db_.query_one(std::string("SELECT ") + kGalleryColumns + " FROM galleries WHERE id = ?", {gallery_id});
  if (!row) return std::nullopt;
  return read_gallery(*row);
}

// Positions are numbered separately for each kind, which is why a kind is required here. Ties fall
// back to creation time, then id.
std::vector<GalleryFileRecord> GalleryStore::files(const std::string& gallery_id, FileKind kind) const {
  std::vector<GalleryFileRecord> out;
  for (const Row& r : db_.query(
           std::string("SELECT ") + kFileColumns +
               " FROM gallery_files WHERE gallery_id = ? AND kind = ? ORDER BY position, created_at, id",
           {gallery_id, file_kind_name(kind)}))
    out.push_back(read_file(r));
  return out;
}

// Both ids must match, so a file of another gallery counts as missing. set_pick, set_like and
// add_comment rely on this before they write.
std::optional<GalleryFileRecord> GalleryStore::file_in_gallery(const std::string& gallery_id,
                                                               const std::string& file_id) const {
  if (!is_record_id(file_id)) return std::nullopt;
  auto row = db_.query_one(
      std::string("SELECT ") + kFileColumns + " FROM gallery_files WHERE id = ? AND gallery_id = ?",
      {file_id, gallery_id});
  if (!row) return std::nullopt;
  return read_file(*row);
}

// Finds the file a stored object belongs to, whether the key names the main object or one of its
// renditions. Several records may share a key, since no constraint forbids it; the oldest one then
// wins.
std::optional<GalleryFileRecord> GalleryStore::file_by_storage_key(const std::string& storage_key) const {
  auto row = db_.query_one(std::string("SELECT ") + kFileColumns +
                               " FROM gallery_files WHERE storage_key = ? ORDER BY created_at LIMIT 1",
                           {storage_key});
  // Only storage_key has an index. The search through the rendition columns therefore runs only
  // when the indexed lookup found nothing.
  if (!row)
    row = db_.query_one(std::string("SELECT ") + kFileColumns +
                            " FROM gallery_files WHERE proof_storage_key = ? OR export_storage_key = ? "
                            "OR poster_storage_key = ? ORDER BY created_at LIMIT 1",
                        {storage_key, storage_key, storage_key});
  if (!row) return std::nullopt;
  return read_file(*row);
}

// Sets the pick to the wanted state instead of toggling it, so repeating a request changes
// nothing. The limit applies per e-mail: with a limit of 2, someone holding two picks gets
// LimitReached and a count of 2 for a third, while another e-mail can still pick two.
PickResult GalleryStore::set_pick(const std::string& gallery_id, const std::string& file_id,
                                  const std::string& email, bool picked) {
  PickResult result;
  // Counting and inserting share one transaction, so two picks cannot both see the last free
  // place. The returns below leave only the lambda; the filled result still reaches the caller.
  db_.transaction([&] {
    auto g = gallery(gallery_id);
    auto f = file_in_gallery(gallery_id, file_id);
    // Queries afresh on each call, so the count taken at the end includes the insert or delete
    // made in between.
    auto count = [&] {
      return db_
          .query_one("SELECT COUNT(*) FROM gallery_picks WHERE gallery_id = ? AND email = ?",
                     {gallery_id, email})
          ->integer(0);
    };
    // Must come before g is dereferenced. Finals and extras are refused here as well: only proofs
    // can be picked.
    if (!g || !f || f->kind != FileKind::Proof) {
      result.outcome = PickOutcome::UnknownFile;
      return;
    }
    result.limit = g->selection_limit;
    // A lock blocks removing picks as well as adding them. The current count is still returned
    // along with the refusal.
    if (g->selection_locked) {
      result.outcome = PickOutcome::Locked;
      result.picked_by_email = count();
      return;
    }
    const bool already =
        db_.query_one("SELECT 1 FROM gallery_picks WHERE file_id = ? AND email = ?", {file_id, email})
            .has_value();
    // The limit is tested only for a new pick, so repeating an existing one succeeds even when the
    // limit is reached. A limit of 0 means no limit.
    if (picked && !already) {
      if (g->selection_limit > 0 && count() >= g->selection_limit) {
        result.outcome = PickOutcome::LimitReached;
        result.picked_by_email = count();
        return;
      }
      db_.exec("INSERT INTO gallery_picks (gallery_id, file_id, email, picked_at) VALUES (?, ?, ?, ?)",
               {gallery_id, file_id, email, clock_.now_ms()});
      // The first pick moves a new gallery to pending. Removing picks later does not move it back.
      if (g->status == "new") db_.exec("UPDATE galleries SET status = 'pending' WHERE id = ?", {gallery_id});
    } else if (!picked && already) {
      db_.exec("DELETE FROM gallery_picks WHERE file_id = ? AND email = ?", {file_id, email});
    }
    // A request that changed nothing leaves updated_at alone.
    if (picked != already) touch(gallery_id);
    result.picked_by_email = count();
  });
  return result;
}

// Picks made in the same millisecond share picked_at; rowid then keeps them in the order they were
// inserted.
std::vector<std::string> GalleryStore::picked_file_ids(const std::string& gallery_id,
                                                       const std::string& email) const {
  std::vector<std::string> out;
  for (const Row& r : db_.query(
           "SELECT file_id FROM gallery_picks WHERE gallery_id = ? AND email = ? ORDER BY picked_at, rowid",
           {gallery_id, email}))
    out.push_back(r.text(0));
  return out;
}

// Unlike picks, likes have no limit, ignore the selection lock and are accepted for files of any
// kind. Returns false only when the file is not in this gallery.
bool GalleryStore::set_like(const std::string& gallery_id, const std::string& file_id,
                            const std::string& email, bool liked) {
  if (!file_in_gallery(gallery_id, file_id)) return false;
  // Liking again hits the primary key and is ignored, so the first liked_at, and with it the place
  // in liked_file_ids, is kept. Removing a like that is not there deletes nothing and still
  // returns true.
  if (liked)
    db_.exec("INSERT OR IGNORE INTO gallery_likes (gallery_id, file_id, email, liked_at) VALUES (?, ?, ?, ?)",
             {gallery_id, file_id, email, clock_.now_ms()});
  else
    db_.exec("DELETE FROM gallery_likes WHERE file_id = ? AND email = ?", {file_id, email});
  touch(gallery_id);
  return true;
}

std::vector<std::string> GalleryStore::liked_file_ids(const std::string& gallery_id,
                                                      const std::string& email) const {
  std::vector<std::string> out;
  for (const Row& r : db_.query(
           "SELECT file_id FROM gallery_likes WHERE gallery_id = ? AND email = ? ORDER BY liked_at, rowid",
           {gallery_id, email}))
    out.push_back(r.text(0));
  return out;
}

// Returns the comment with the same id and time that were stored, so the caller can show it
// without reading it back. Nothing is written when the file is not in the gallery.
std::optional<GalleryComment> GalleryStore::add_comment(const std::string& gallery_id,
                                                        const std::string& file_id, const std::string& email,
                                                        const std::string& text) {
  if (!file_in_gallery(gallery_id, file_id)) return std::nullopt;
  GalleryComment c{new_id(), file_id, email, text, clock_.now_ms()};
  db_.exec(
      "INSERT INTO gallery_comments (id, gallery_id, file_id, email, body, created_at) VALUES (?, ?, ?, ?, ?, ?)",
      {c.id, gallery_id, file_id, email, text, c.created_at});
  touch(gallery_id);
  return c;
}

std::vector<GalleryComment> GalleryStore::comments(const std::string& gallery_id) const {
  std::vector<GalleryComment> out;
  for (const Row& r :
       db_.query("SELECT id, file_id, email, body, created_at FROM gallery_comments WHERE gallery_id = ? "
                 "ORDER BY created_at, id",
                 {gallery_id}))
    out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.integer(4)});
  return out;
}

// Stores the current picks of one e-mail as a snapshot, replacing that e-mail's earlier one. The
// gallery is not locked by this, so picking and submitting again remain possible. On success the
// outcome keeps the value SubmitResult starts with.
SubmitResult GalleryStore::submit_selection(const std::string& gallery_id, const std::string& email) {
  SubmitResult result;
  // The count, the list of ids and the status change belong to one transaction, so pick_count
  // matches the number of ids saved next to it.
  db_.transaction([&] {
    auto g = gallery(gallery_id);
    if (!g) {
      result.outcome = SubmitOutcome::NothingPicked;
      return;
    }
    // Tested before the picks are counted, so a locked gallery reports Locked even to someone who
    // has picked nothing.
    if (g->selection_locked) {
      result.outcome = SubmitOutcome::Locked;
      return;
    }
    result.count = db_.query_one("SELECT COUNT(*) FROM gallery_picks WHERE gallery_id = ? AND email = ?",
                                 {gallery_id, email})
                       ->integer(0);
    if (result.count == 0) {
      result.outcome = SubmitOutcome::NothingPicked;
      return;
    }
    const std::int64_t now = clock_.now_ms();
    db_.exec(
        "INSERT INTO gallery_submissions (gallery_id, email, pick_count, submitted_at, file_ids) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (gallery_id, email) DO UPDATE SET pick_count = excluded.pick_count, "
        "submitted_at = excluded.submitted_at, file_ids = excluded.file_ids",
        {gallery_id, email, result.count, now, join_ids(picked_file_ids(gallery_id, email))});
    // A gallery already past picking keeps its status; a resubmission only moves the time.
    db_.exec(
        "UPDATE galleries SET selection_submitted_at = ?, updated_at = ?, "
        "status = CASE WHEN status IN ('new', 'pending') THEN 'ready' ELSE status END WHERE id = ?",
        {now, now, gallery_id});
  });
  return result;
}

// One entry per e-mail, latest submission first. The ids are the saved snapshot, so they can
// differ from what picked_file_ids returns now and can name files that have since been removed.
std::vector<SelectionSubmission> GalleryStore::submissions(const std::string& gallery_id) const {
  std::vector<SelectionSubmission> out;
  for (const Row& r :
       db_.query("SELECT email, file_ids, submitted_at FROM gallery_submissions WHERE gallery_id = ? "
                 "ORDER BY submitted_at DESC, email",
                 {gallery_id}))
    out.push_back({r.text(0), split_ids(r.text(1)), r.integer(2)});
  return out;
}

// A created_at of 0 means "not given" and is replaced by the current time. The file ids are kept
// as plain text with no foreign key, so the record outlives the files it names.
void GalleryStore::record_download(const std::string& gallery_id, const DownloadRecord& download) {
  db_.exec(
      "INSERT INTO gallery_downloads (gallery_id, email, kind, file_ids, created_at) VALUES (?, ?, ?, ?, ?)",
      {gallery_id, download.email, download.kind, join_ids(download.file_ids),
       download.created_at ? download.created_at : clock_.now_ms()});
}

std::vector<DownloadRecord> GalleryStore::downloads(const std::string& gallery_id) const {
  std::vector<DownloadRecord> out;
  for (const Row& r :
       db_.query("SELECT email, kind, file_ids, created_at FROM gallery_downloads WHERE gallery_id = ? "
                 "ORDER BY id",
                 {gallery_id}))
    out.push_back({r.text(0), r.text(1), split_ids(r.text(2)), r.integer(3)});
  return out;
}

// Gives false when no PIN is stored, whatever was entered, so callers have to look at
// require_download_pin first and ask for a PIN only if it is set.
bool GalleryStore::check_pin(const std::string& booking_id, const std::string& pin) const {
  auto actual = download_pin(booking_id);
  // Compared at a fixed length so the time says nothing about how much matched.
  std::string want = actual.value_or(std::string()), got = pin;
  // Padding alone would make "12" equal to "12" followed by a zero byte, and cutting at 16 would
  // hide extra characters. The size test in the return line rules out both.
  want.resize(16, '\0');
  got.resize(16, '\0');
  // Computed before the return expression, because && would otherwise skip the comparison when
  // there is no PIN or the length differs.
  const bool same = crypto::equal_constant_time(want, got);
  return actual.has_value() && pin.size() == actual->size() && same;
}

// Places the new gallery last in its booking; columns not named in the insert, such as status and
// selection_limit, take their table defaults.
std::string GalleryStore::create_gallery(const std::string& booking_id, const std::string& title,
                                         const std::optional<std::string>& event_date,
                                         const std::optional<std::string>& event_time) {
  std::string id = new_id();
  const std::int64_t now = clock_.now_ms();
  db_.transaction([&] {
    // MAX over no rows is NULL, so the first gallery gets 0. With orders 0, 1 and 4 the next is 5:
    // gaps left by removed galleries are not filled. The transaction keeps the number current
    // until the insert.
    std::int64_t next =
        db_.query_one("SELECT COALESCE(MAX(sort_order) + 1, 0) FROM galleries WHERE booking_id = ?",
                      {booking_id})
            ->integer(0);
    db_.exec(
        "INSERT INTO galleries (id, booking_id, title, event_date, event_time, sort_order, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id, booking_id, title, opt(event_date), opt(event_time), next, now, now});
  });
  return id;
}

// Inserts a file, or replaces the one with the same gallery, kind and name, and returns the id
// used; the id and position in the record passed in are ignored. A replaced file keeps its id, so
// picks, likes and comments stay attached to it.
std::string GalleryStore::put_file(const GalleryFileRecord& f) {
  std::string id;
  db_.transaction([&] {
    auto existing = db_.query_one(
        "SELECT id, position FROM gallery_files WHERE gallery_id = ? AND kind = ? AND file_name = ?",
        {f.gallery_id, file_kind_name(f.kind), f.file_name});
    id = existing ? existing->text(0) : new_id();
    // A replacement keeps its place in the order; a new file goes after the last one of its kind,
    // or to 0 if it is the first.
    std::int64_t position =
        existing
            ? existing->integer(1)
            : db_.query_one(
                     "SELECT COALESCE(MAX(position) + 1, 0) FROM gallery_files WHERE gallery_id = ? AND kind = ?",
                     {f.gallery_id, file_kind_name(f.kind)})
                  ->integer(0);
    // The conflict is on id, which happens only when an existing id was found above. position and
    // created_at are missing from the update list on purpose: the values bound for them count only
    // for a new row. Optional fields that are unset overwrite stored ones with NULL, so callers
    // must pass the complete record.
    db_.exec(
        "INSERT INTO gallery_files (id, gallery_id, kind, file_name, storage_key, size, media_type, width, height, "
        "proof_storage_key, export_storage_key, poster_storage_key, renditions_version, stream_uid, stream_status, "
        "duration_seconds, cover_start_seconds, captured_at, position, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET storage_key = excluded.storage_key, size = excluded.size, "
        "media_type = excluded.media_type, width = excluded.width, height = excluded.height, "
        "proof_storage_key = excluded.proof_storage_key, export_storage_key = excluded.export_storage_key, "
        "poster_storage_key = excluded.poster_storage_key, renditions_version = excluded.renditions_version, "
        "stream_uid = excluded.stream_uid, stream_status = excluded.stream_status, "
        "duration_seconds = excluded.duration_seconds, cover_start_seconds = excluded.cover_start_seconds, "
        "captured_at = excluded.captured_at",
        {id,
         f.gallery_id,
         file_kind_name(f.kind),
         f.file_name,
         f.storage_key,
         f.size,
         f.media_type,
         opt(f.width),
         opt(f.height),
         opt(f.proof_storage_key),
         opt(f.export_storage_key),
         opt(f.poster_storage_key),
         f.renditions_version,
         opt(f.stream_uid),
         opt(f.stream_status),
         opt(f.duration_seconds),
         opt(f.cover_start_seconds),
         opt(f.captured_at),
         position,
         clock_.now_ms()});
    // Finals arriving make a gallery "edited" until it is delivered.
    if (f.kind == FileKind::Edited)
      db_.exec("UPDATE galleries SET status = 'edited' WHERE id = ? AND status <> 'delivered'",
               {f.gallery_id});
    touch(f.gallery_id);
  });
  return id;
}

// True only if a row was deleted, so an id from another gallery gives false and leaves both
// galleries untouched. The gallery id in the condition is what guarantees this.
bool GalleryStore::remove_file(const std::string& gallery_id, const std::string& file_id) {
  if (!is_record_id(file_id)) return false;
  bool removed = false;
  db_.transaction([&] {
    removed =
        db_.exec("DELETE FROM gallery_files WHERE id = ? AND gallery_id = ?", {file_id, gallery_id}).changes >
        0;
    if (removed) touch(gallery_id);
  });
  return removed;
}

void GalleryStore::touch(const std::string& gallery_id) {
  db_.exec("UPDATE galleries SET updated_at = ? WHERE id = ?", {clock_.now_ms(), gallery_id});
}

// Updates any set of gallery columns in one statement. Names go into the SQL as text, since a
// placeholder can only stand for a value, so callers must pass fixed column names of the galleries
// table and never request text.
void GalleryStore::set_design(const std::string& gallery_id,
                              const std::vector<std::pair<std::string, Value>>& columns) {
  std::string sql = "UPDATE galleries SET ";
  std::vector<Value> args;
  for (const auto& [column, value] : columns) {
    // Each piece ends in a comma because updated_at always follows. An empty list therefore still
    // gives a valid statement, one that changes only the time.
    sql += column + " = ?, ";
    args.push_back(value);
  }
  sql += "updated_at = ? WHERE id = ?";
  args.push_back(clock_.now_ms());
  args.push_back(gallery_id);
  db_.exec(sql, args);
}

// Writes all four music columns together, so an unset start or end clears the value left by the
// previous track.
void GalleryStore::set_music(const std::string& gallery_id, const std::string& source,
                             const std::string& track_id, const std::optional<double>& start_seconds,
                             const std::optional<double>& end_seconds) {
  auto opt = [](const std::optional<double>& v) { return v ? Value(*v) : Value(nullptr); };
  db_.exec(
      "UPDATE galleries SET music_source = ?, music_track_id = ?, music_start_seconds = ?, "
      "music_end_seconds = ?, updated_at = ? WHERE id = ?",
      {source, track_id, opt(start_seconds), opt(end_seconds), clock_.now_ms(), gallery_id});
}

// Replaces the cover as a whole: a key or stream uid that is unset becomes NULL, so switching
// between a stored file and a stream leaves no trace of the former.
void GalleryStore::set_cover(const std::string& gallery_id, const GalleryCoverRecord& c) {
  auto opt = [](const std::optional<std::string>& v) { return v ? Value(*v) : Value(nullptr); };
  db_.exec(
      "UPDATE galleries SET cover_storage_key = ?, cover_stream_uid = ?, cover_focal_x = ?, cover_focal_y = ?, "
      "cover_start_seconds = ?, updated_at = ? WHERE id = ?",
      {opt(c.storage_key), opt(c.stream_uid), c.focal_x, c.focal_y, c.start_seconds, clock_.now_ms(),
       gallery_id});
}

void GalleryStore::set_title(const std::string& gallery_id, const std::string& title) {
  db_.exec("UPDATE galleries SET title = ? WHERE id = ?", {title, gallery_id});
}

void GalleryStore::set_selection_limit(const std::string& gallery_id, std::int64_t limit) {
  db_.exec("UPDATE galleries SET selection_limit = ? WHERE id = ?", {limit, gallery_id});
}

// Only flips the flag that set_pick and submit_selection test; existing picks and submissions stay
// as they are. The bool is widened because the column is an integer, read back as "not 0".
void GalleryStore::set_selection_locked(const std::string& gallery_id, bool locked) {
  db_.exec("UPDATE galleries SET selection_locked = ? WHERE id = ?", {std::int64_t{locked}, gallery_id});
}

void GalleryStore::set_intended_for_album(const std::string& gallery_id, bool intended) {
  db_.exec("UPDATE galleries SET intended_for_album = ? WHERE id = ?", {std::int64_t{intended}, gallery_id});
}

void GalleryStore::set_payment_override(const std::string& gallery_id, bool on) {
  db_.exec("UPDATE galleries SET deliverables_payment_override = ? WHERE id = ?",
           {std::int64_t{on}, gallery_id});
}

// The index in the list becomes the position: {c, a, b} stores c as 0, a as 1 and b as 2. Files
// not in the list keep their old position, so pass the complete list of one kind in one gallery.
void GalleryStore::set_file_order(const std::vector<std::string>& file_ids) {
  for (std::size_t i = 0; i < file_ids.size(); ++i)
    db_.exec("UPDATE gallery_files SET position = ? WHERE id = ?",
             {static_cast<std::int64_t>(i), file_ids[i]});
}

// Puts the gallery at the end of the target booking, or at 0 if that one is empty. Files, picks
// and comments hang on the gallery id and move with it, while publishing and the PIN are now those
// of the new booking.
void GalleryStore::move_gallery(const std::string& gallery_id, const std::string& booking_id) {
  db_.exec(
      "UPDATE galleries SET booking_id = ?, sort_order = (SELECT COALESCE(MAX(sort_order) + 1, 0) FROM "
      "galleries WHERE booking_id = ?), updated_at = ? WHERE id = ?",
      {booking_id, booking_id, clock_.now_ms(), gallery_id});
}

void GalleryStore::remove_gallery(const std::string& gallery_id) {
  db_.exec("DELETE FROM galleries WHERE id = ?", {gallery_id});
}

// Takes the status as given, without checking it against the current one. Entering 'delivered'
// stamps delivered_at; other values leave the earlier delivery time in place. The status is bound
// twice, once to store it and once for the CASE.
void GalleryStore::set_status(const std::string& gallery_id, const std::string& status) {
  const std::int64_t now = clock_.now_ms();
  db_.exec(
      "UPDATE galleries SET status = ?, updated_at = ?, "
      "delivered_at = CASE WHEN ? = 'delivered' THEN ? ELSE delivered_at END WHERE id = ?",
      {status, now, status, now, gallery_id});
}

// Unset when the booking has no settings row, when no PIN is required, or when decoding or opening
// the sealed text throws std::invalid_argument. Other exceptions pass through to the caller.
std::optional<std::string> GalleryStore::download_pin(const std::string& booking_id) const {
  auto row = db_.query_one("SELECT download_pin_sealed FROM gallery_booking_settings WHERE booking_id = ?",
                           {booking_id});
  if (!row || row->is_null(0)) return std::nullopt;
  try {
    return crypto::open_sealed(pin_key_, crypto::base64url_decode(row->text(0)));
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// Switching the requirement on draws a new PIN on every call, so a PIN already handed out stops
// working; switching it off stores NULL and forgets it. The upsert names only the PIN columns, so
// the publishing times survive.
void GalleryStore::set_require_download_pin(const std::string& booking_id, bool required) {
  Value sealed = nullptr;
  if (required) {
    // Four digits, uniform: 2^32 is not a multiple of 10000, so redraw the short tail.
    std::uint32_t n = 0;
    do {
      std::string r = crypto::random_bytes(4);
      // Joins four bytes, highest first. The cast to unsigned char matters where char is signed: a
      // byte of 0x80 or more would otherwise extend its sign over the higher bits.
      n = static_cast<std::uint32_t>(static_cast<unsigned char>(r[0])) << 24 |
          static_cast<std::uint32_t>(static_cast<unsigned char>(r[1])) << 16 |
          static_cast<std::uint32_t>(static_cast<unsigned char>(r[2])) << 8 |
          static_cast<unsigned char>(r[3]);
    } while (n >= 4294960000u);
    // Adding 1000 keeps the result within 1000 to 9999, so it has four digits and no leading zero.
    // For n = 12345 the remainder is 3345 and the PIN is 4345.
    std::string pin = std::to_string(1000 + n % 9000);
    sealed = crypto::base64url(crypto::seal(pin_key_, pin));
  }
  db_.exec(
      "INSERT INTO gallery_booking_settings (booking_id, require_download_pin, download_pin_sealed) VALUES (?, ?, ?) "
      "ON CONFLICT (booking_id) DO UPDATE SET require_download_pin = excluded.require_download_pin, "
      "download_pin_sealed = excluded.download_pin_sealed",
      {booking_id, std::int64_t{required}, sealed});
}

// Exactly one of the two times is set after a call, and published_at alone decides whether the
// booking counts as published. The PIN columns are not named in the upsert and keep their values.
void GalleryStore::set_published(const std::string& booking_id, bool published) {
  const std::int64_t now = clock_.now_ms();
  db_.transaction([&] {
    db_.exec(
        "INSERT INTO gallery_booking_settings (booking_id, published_at, unpublished_at) VALUES (?, ?, ?) "
        "ON CONFLICT (booking_id) DO UPDATE SET published_at = excluded.published_at, "
        "unpublished_at = excluded.unpublished_at",
        {booking_id, published ? Value(now) : Value(nullptr), published ? Value(nullptr) : Value(now)});
    // Withdrawing stops here: galleries keep the status and delivery time they had.
    if (!published) return;
    // Galleries with at least one final become delivered. Those already delivered are skipped, so
    // publishing again does not overwrite their first delivery time.
    db_.exec(
        "UPDATE galleries SET status = 'delivered', delivered_at = ?, updated_at = ? WHERE booking_id = ? AND "
        "status <> 'delivered' AND EXISTS (SELECT 1 FROM gallery_files f WHERE f.gallery_id = galleries.id AND "
        "f.kind = 'edited')",
        {now, now, booking_id});
    // A new gallery that has proofs but no finals opens for picking. One with neither, or with
    // extras alone, stays new.
    db_.exec(
        "UPDATE galleries SET status = 'pending', updated_at = ? WHERE booking_id = ? AND status = 'new' AND "
        "EXISTS (SELECT 1 FROM gallery_files f WHERE f.gallery_id = galleries.id AND f.kind = 'proof')",
        {now, booking_id});
  });
}

// Each setting can be left alone by passing it unset. The disclaimer has two levels: outer unset
// means no change, inner unset means store NULL, and a text replaces the old one.
void GalleryStore::set_gallery_defaults(const std::string& owner_id,
                                        const std::optional<std::optional<std::string>>& disclaimer,
                                        const std::optional<bool>& disclaimer_enabled) {
  db_.transaction([&] {
    // Makes sure the row exists first, since an UPDATE on a missing row would change nothing. An
    // owner who already has a row keeps its values.
    db_.exec("INSERT INTO gallery_defaults (owner_id) VALUES (?) ON CONFLICT (owner_id) DO NOTHING",
             {owner_id});
    if (disclaimer)
      db_.exec("UPDATE gallery_defaults SET selection_disclaimer = ? WHERE owner_id = ?",
               {*disclaimer ? Value(**disclaimer) : Value(nullptr), owner_id});
    if (disclaimer_enabled)
      db_.exec("UPDATE gallery_defaults SET selection_disclaimer_enabled = ? WHERE owner_id = ?",
               {std::int64_t{*disclaimer_enabled}, owner_id});
  });
}

}  // namespace pelgo::service
