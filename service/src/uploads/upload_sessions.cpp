/*
 * Keeps upload sessions, the files handed out under them and their multipart uploads in three
 * database tables, which the constructor sets up. A session begins in create, which settles the
 * gallery and the caller's permission before it inserts a row; later requests get it back through
 * find, which also matches the uploader. Files are remembered under a key derived from gallery,
 * type and name, and are looked up by uploader, gallery and type, so a file stays reachable from a
 * later session with the same target.
 */
#include "uploads/upload_sessions.hpp"

#include "galleries/gallery_access.hpp"
#include "core/context.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "objects/object_store.hpp"
#include "store/database.hpp"

namespace pelgo::service {
using namespace fields;
namespace {

// Reads both request text and the stored upload_type column, so it has to accept every word that
// upload_type_name writes.
UploadType parse_type(const std::string& text) {
  if (text == "selection") return UploadType::Selection;
  if (text == "edited") return UploadType::Edited;
  if (text == "extra") return UploadType::Extra;
  throw HttpError(400, "'upload_type' must be selection, edited or extra");
}

// Works on single bytes: slashes, control characters and each byte of a non-ASCII character fail
// the test and become underscores in key_segment.
bool key_safe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+' || c == '=' || c == '@' || c == ' ';
}

// A name usable as one key segment. Names that had to change carry a digest of the
// original, so two names never meet on one key.
std::string key_segment(const std::string& name) {
  std::string out;
  for (char c : name) out += key_safe(c) ? c : '_';
  // "." and ".." consist of allowed characters, yet they mean directories in a path, so they take
  // the digest route as well.
  if (out == name && out != "." && out != "..") return out;
  // The digest is taken from the name as given, not the cleaned one. "a/b.jpg" and "a?b.jpg" both
  // clean to "a_b.jpg" but get different tags.
  const std::string tag = "-" + crypto::hex(crypto::sha256(name)).substr(0, 12);
  const auto dot = out.rfind('.');
  // The tag goes before the last dot so the extension stays at the end: "a/b.jpg" becomes "a_b-",
  // twelve hex digits, then ".jpg". With no dot, or only a leading one, it goes at the end.
  return dot == std::string::npos || dot == 0 ? out + tag : out.substr(0, dot) + tag + out.substr(dot);
}

// Treats an empty string like an absent field, so a client may send blank ids.
std::optional<std::string> present(const Json& body, const char* key) {
  auto v = optional_string(body, key);
  if (v && v->empty()) return std::nullopt;
  return v;
}

// Columns are read by position, so the SELECT in find must keep this order: id, uploader, owner,
// booking, gallery, type.
UploadSession session_of(const Row& r) {
  return {r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), parse_type(r.text(5))};
}

}  // namespace

const char* upload_type_name(UploadType type) {
  switch (type) {
    case UploadType::Selection:
      return "selection";
    case UploadType::Edited:
      return "edited";
    case UploadType::Extra:
      return "extra";
  }
  // Reached only by a value outside the enum.
  return "selection";
}

// Decides which of the gallery's file lists an upload type reads and writes. Selection uploads are
// the proofs.
FileKind file_kind_of(UploadType type) {
  switch (type) {
    case UploadType::Selection:
      return FileKind::Proof;
    case UploadType::Edited:
      return FileKind::Edited;
    case UploadType::Extra:
      return FileKind::Extra;
  }
  return FileKind::Proof;
}

std::string base_file_name(const std::string& name) {
  // Both separators count whatever the platform, since the name may come from a Windows or a Unix
  // client.
  const auto slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const auto b = base.find_first_not_of(" \t\r\n");
  // Nothing is left after a trailing slash or when the name is all blanks, so "dir/" gives an
  // empty name.
  if (b == std::string::npos) return {};
  return base.substr(b, base.find_last_not_of(" \t\r\n") - b + 1);
}

// The key is the primary key of upload_files, so a file has one row however many sessions it was
// sent in.
UploadSessions::UploadSessions(Context& ctx) : ctx_(ctx) {
  ctx_.db.migrate(
      {"uploads",
       {"CREATE TABLE upload_sessions (id TEXT PRIMARY KEY, uploader_id TEXT NOT NULL, "
        "owner_id TEXT NOT NULL, booking_id TEXT NOT NULL, gallery_id TEXT NOT NULL, "
        "upload_type TEXT NOT NULL, created_ms INTEGER NOT NULL)",
        "CREATE TABLE upload_files (key TEXT PRIMARY KEY, session_id TEXT NOT NULL, name TEXT NOT NULL, "
        "size INTEGER NOT NULL, mime_type TEXT NOT NULL, video INTEGER NOT NULL)",
        "CREATE TABLE upload_multipart (id TEXT PRIMARY KEY, session_id TEXT NOT NULL, "
        "storage_key TEXT NOT NULL, completed INTEGER NOT NULL DEFAULT 0)"}});
}

// Settles the target in order: reach the gallery or booking, check the upload permission, then
// find or add a gallery by name, and only then store the session. The checks come before
// create_gallery, so a caller without permission leaves nothing behind.
UploadSession UploadSessions::create(const std::string& user_id, const Json& body) {
  const UploadType type = parse_type(optional_string(body, "upload_type").value_or("selection"));
  auto gallery_id = present(body, "event_id");
  std::optional<GalleryRecord> gallery;
  BookingAccess access;
  if (gallery_id) {
    ReachedGallery reached = reach_gallery(ctx_.db, ctx_.galleries, user_id, *gallery_id, kSharedWith);
    gallery = std::move(reached.gallery);
    access = std::move(reached.access);
    // The booking id is optional next to a gallery id, but when both are given they must agree.
    if (present(body, "booking_id") && *present(body, "booking_id") != gallery->booking_id)
      throw HttpError(400, "'event_id' is not a gallery of 'booking_id'");
  } else {
    auto booking_id = present(body, "booking_id");
    if (!booking_id) throw HttpError(400, "'event_id', or 'booking_id' with 'event_name', is required");
    access = reach_booking(ctx_.db, user_id, *booking_id, kSharedWith);
  }
  // Edited and extra uploads share one permission flag. Extra ones also require the caller to be
  // the owner, so a team member with canUploadEdited still gets 403 for them.
  const char* flag = type == UploadType::Selection ? "canUploadSelection" : "canUploadEdited";
  if (type == UploadType::Extra && !access.owner)
    throw HttpError(403, "Only the studio uploads extra deliverables");
  if (!access.may(flag)) throw HttpError(403, "You don't have permission to upload here");

  if (!gallery) {
    auto name = present(body, "event_name");
    if (!name) throw HttpError(400, "'event_id', or 'booking_id' with 'event_name', is required");
    if (name->size() > 200) throw HttpError(400, "'event_name' is longer than 200 characters");
    // Naming a gallery instead of giving its id needs this permission even when a gallery with
    // that title already exists.
    if (!access.may("canManageEvents"))
      throw HttpError(403, "You don't have permission to add a gallery here");
    // An existing gallery with exactly this title is used again, so repeated starts with one name
    // do not add more galleries. If several share the title, the last one listed is taken.
    for (const auto& g : ctx_.galleries.galleries_of_booking(access.booking_id))
      if (g.title == *name) gallery = g;
    if (!gallery)
      gallery = ctx_.galleries.gallery(ctx_.galleries.create_gallery(access.booking_id, *name, {}, {}));
  }
  // The owner comes from the booking access, not from the caller: a team member is the uploader,
  // while the files are keyed under the studio's account.
  UploadSession s{new_id(), user_id, access.owner_id, access.booking_id, gallery->id, type};
  ctx_.db.exec(
      "INSERT INTO upload_sessions (id, uploader_id, owner_id, booking_id, gallery_id, upload_type, created_ms) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {s.id, s.uploader_id, s.owner_id, s.booking_id, s.gallery_id, std::string(upload_type_name(type)),
       ctx_.clock.now_ms()});
  return s;
}

UploadSession UploadSessions::start(const std::string& user_id, const Json& body) {
  return create(user_id, body);
}

// With an upload_id, only event_id and upload_type are compared with the stored session, and only
// when they are sent. Without one, the body must describe a target that create can settle.
UploadSession UploadSessions::open(const std::string& user_id, const Json& body) {
  auto id = present(body, "upload_id");
  if (!id) return create(user_id, body);
  UploadSession s = find(user_id, *id);
  auto gallery_id = present(body, "event_id");
  auto type = optional_string(body, "upload_type");
  if ((gallery_id && *gallery_id != s.gallery_id) || (type && *type != upload_type_name(s.type)))
    throw HttpError(400, "'upload_id' belongs to another gallery or upload type");
  return s;
}

UploadSession UploadSessions::find(const std::string& user_id, const std::string& upload_id) {
  // The uploader is part of the query, so someone else's session gives the same 404 as one that
  // does not exist.
  auto row = ctx_.db.query_one(
      "SELECT id, uploader_id, owner_id, booking_id, gallery_id, upload_type "
      "FROM upload_sessions WHERE id = ? AND uploader_id = ?",
      {upload_id, user_id});
  if (!row) throw HttpError(404, "Upload session not found");
  return session_of(*row);
}

// The same gallery, type and name give the same key each time, so sending a file again targets the
// same object. "a.jpg" for a selection in gallery g1 yields "galleries/g1/selection/a.jpg", which
// account_key ties to the owner.
std::string UploadSessions::storage_key(const UploadSession& s, const std::string& name) const {
  return account_key(s.owner_id,
                     "galleries/" + s.gallery_id + "/" + upload_type_name(s.type) + "/" + key_segment(name));
}

void UploadSessions::remember(const UploadedFile& f) {
  // Remembering a key again replaces its row, which then carries the newest session, size and MIME
  // type.
  ctx_.db.exec(
      "INSERT OR REPLACE INTO upload_files (key, session_id, name, size, mime_type, video) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {f.key, f.session_id, f.name, static_cast<std::int64_t>(f.size), f.mime_type,
       static_cast<std::int64_t>(f.video ? 1 : 0)});
}

std::optional<UploadedFile> UploadSessions::file(const UploadSession& s, const std::string& key) {
  // The session's own id is not compared. A file handed out in one session is found from another,
  // provided uploader, gallery and type are the same.
  auto row = ctx_.db.query_one(
      "SELECT f.key, f.session_id, f.name, f.size, f.mime_type, f.video FROM upload_files f "
      "JOIN upload_sessions s ON s.id = f.session_id "
      "WHERE f.key = ? AND s.uploader_id = ? AND s.gallery_id = ? AND s.upload_type = ?",
      {key, s.uploader_id, s.gallery_id, std::string(upload_type_name(s.type))});
  if (!row) return std::nullopt;
  return UploadedFile{row->text(0), row->text(1),
                      row->text(2), static_cast<std::uint64_t>(row->integer(3)),
                      row->text(4), row->integer(5) != 0};
}

void UploadSessions::remember_multipart(const std::string& multipart_id, const UploadSession& s,
                                        const std::string& key) {
  // A plain INSERT, so a repeated multipart id violates the primary key instead of moving the
  // upload to another session. The completed column starts at its default of 0.
  ctx_.db.exec("INSERT INTO upload_multipart (id, session_id, storage_key) VALUES (?, ?, ?)",
               {multipart_id, s.id, key});
}

UploadSessions::Multipart UploadSessions::multipart(const std::string& user_id,
                                                    const std::string& multipart_id) {
  // The join ties the upload to its session's uploader, so another account's id is answered like
  // an unknown one. The full session is then loaded through find.
  auto row = ctx_.db.query_one(
      "SELECT m.session_id, m.storage_key, m.completed FROM upload_multipart m "
      "JOIN upload_sessions s ON s.id = m.session_id WHERE m.id = ? AND s.uploader_id = ?",
      {multipart_id, user_id});
  if (!row) throw HttpError(404, "The specified multipart upload does not exist", "NoSuchUpload");
  return {find(user_id, row->text(0)), row->text(1), row->integer(2) != 0};
}

void UploadSessions::mark_multipart_completed(const std::string& multipart_id) {
  // Matches by id alone, without looking at the uploader, so ownership has to be settled
  // beforehand through multipart(). An unknown id changes no row, and marking twice has no further
  // effect.
  ctx_.db.exec("UPDATE upload_multipart SET completed = 1 WHERE id = ?", {multipart_id});
}

}  // namespace pelgo::service
