/*
 * Turns gallery rows, their files and client activity into the JSON answers, reading through the
 * GalleryStore in the context or straight from the database. The list answer runs one filter
 * twice, first to count and then to fetch a page, and folds the rows into bookings. The detail
 * answer gathers picks, likes, notes and downloads first, because the per-file flags and the
 * counts depend on them, then merges in the design and collection answers. Absent values mostly
 * become null, but a file's optional fields are left out.
 */
#include "galleries/gallery_answers.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "people/accounts.hpp"
#include "core/context.hpp"
#include "galleries/music/gallery_music.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// Keeps the key in the answer with an explicit null when the value is absent.
template <typename T>
Json or_null(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

Json time_or_null(const std::optional<std::int64_t>& ms) {
  return ms ? Json(iso8601_utc(*ms)) : Json(nullptr);
}

// Galleries the viewer may see: those of their own bookings, and those of bookings they
// were added to as a team member with gallery access (within their allowed galleries).
// ?1 is the viewer; ?2 a membership id or NULL for every membership.
constexpr const char* kVisibleGalleries =
    "FROM galleries g JOIN bookings b ON b.id = g.booking_id LEFT JOIN clients c ON c.id = b.client_id "
    "WHERE ((?2 IS NULL AND b.owner_id = ?1) OR EXISTS (SELECT 1 FROM booking_members m JOIN team_invites t "
    "ON t.id = m.team_member_id WHERE m.booking_id = b.id AND t.member_user_id = ?1 AND t.status = 'active' "
    "AND t.owner_id = b.owner_id AND (?2 IS NULL OR t.id = ?2) "
    "AND json_extract(m.permissions, '$.canViewGallery') = 1 "
    "AND (json_array_length(m.allowed_event_ids) = 0 OR g.id IN (SELECT value FROM json_each(m.allowed_event_ids)))))";

// One booking of the list answer while it is being filled: the booking's own fields, and an array
// that gains one entry per gallery row.
struct BookingSummary {
  Json booking;
  Json events = Json::array();
};

// Whether a file is selected or liked is not on its record, so the caller works both out from the
// submissions and likes and passes them in.
Json file_json(Context& ctx, const GalleryFileRecord& f, bool selected, bool liked) {
  Json j = {{"file_id", f.id},
            {"id", f.id},
            {"file_name", f.file_name},
            {"storage_key", f.storage_key},
            {"kind", file_kind_name(f.kind)},
            {"size", f.size},
            {"width", or_null(f.width)},
            {"height", or_null(f.height)},
            {"selected", selected},
            {"liked", liked},
            {"media_type", f.media_type},
            {"renditions_version", f.renditions_version},
            {"position", f.position}};
  // Unlike or_null, this adds no key at all when the value is absent, so readers must test for the
  // key.
  auto put = [&](const char* key, const auto& v) {
    if (v) j[key] = *v;
  };
  put("proof_storage_key", f.proof_storage_key);
  put("export_storage_key", f.export_storage_key);
  put("poster_storage_key", f.poster_storage_key);
  put("duration_seconds", f.duration_seconds);
  put("cover_start_seconds", f.cover_start_seconds);
  put("captured_at", f.captured_at);
  // Only files with a stream uid get the stream keys. A missing status counts as "ready", so such
  // a file also answers stream_mp4_ready as true.
  if (f.stream_uid) {
    j["stream_uid"] = *f.stream_uid;
    j["stream_status"] = f.stream_status.value_or("ready");
    j["stream_mp4_url"] = ctx.base_url() + "/video/" + *f.stream_uid + "/downloads/default.mp4";
    j["stream_mp4_ready"] = f.stream_status.value_or("ready") == "ready";
  }
  return j;
}

}  // namespace

Json cover_json(const GalleryCoverRecord& c) {
  return {{"storage_key", or_null(c.storage_key)},
          {"stream_uid", or_null(c.stream_uid)},
          {"focal_x", c.focal_x},
          {"focal_y", c.focal_y},
          {"start_seconds", c.start_seconds}};
}

Json design_json(Context& ctx, const GalleryRecord& g) {
  const auto& d = g.design;
  // The music is looked up only when the design names a source. The lookup can still find nothing,
  // when the recorded track is not the one on the gallery row; then the source and track id are
  // answered while the name, artist, length and address are null.
  const auto music = d.music_source ? music::current_gallery_music(ctx.db, g.id) : std::nullopt;
  Json custom = nullptr;
  // Custom colours are answered all together or as null: a background and text without an accent
  // give null.
  if (d.custom_background && d.custom_text && d.custom_accent)
    custom = {{"background", *d.custom_background}, {"text", *d.custom_text}, {"accent", *d.custom_accent}};
  // A track length of 0 means unknown and is answered as null, not as a track of no length.
  return {{"color_theme", or_null(d.color_theme)},
          {"custom_colors", custom},
          {"font", or_null(d.font)},
          {"cover_template", or_null(d.cover_template)},
          {"cover_date", or_null(d.cover_date)},
          {"spacing", or_null(d.spacing)},
          {"roundness", or_null(d.roundness)},
          {"thumbnail_size", or_null(d.thumbnail_size)},
          {"music_source", or_null(d.music_source)},
          {"music_track_id", or_null(d.music_track_id)},
          {"music_start_seconds", or_null(d.music_start_seconds)},
          {"music_end_seconds", or_null(d.music_end_seconds)},
          {"music_storage_key", music ? or_null(music->storage_key) : Json(nullptr)},
          {"music_url", music ? or_null(music->url) : Json(nullptr)},
          {"music_track_name", music ? Json(music->track_name) : Json(nullptr)},
          {"music_artist_name", music ? Json(music->artist) : Json(nullptr)},
          {"music_duration_seconds", music && music->duration > 0 ? Json(music->duration) : Json(nullptr)}};
}

Json collection_json(Context& ctx, const GalleryRecord& g, const BookingRef& b) {
  // Overpayment is cut to zero: a total of 1000 with 1200 paid leaves 0, not -200, and so never
  // makes the gallery eligible for the lock.
  const double outstanding = std::max(0.0, b.total_amount - b.amount_paid);
  const bool active =
      b.status != "cancelled" && b.status != "declined" && b.status != "pending_studio_approval";
  // Eligible says the lock could apply, and locked says it does. With 500 due and 200 paid on an
  // active booking, 300 is outstanding and the gallery is locked, until
  // deliverables_payment_override is set; then it stays eligible but is no longer locked.
  const bool eligible = outstanding > 0 && active;
  // COUNT without GROUP BY gives one row even when nothing matches, so the result is read without
  // a check.
  const std::int64_t photos =
      ctx.db.query_one("SELECT COUNT(*) FROM gallery_files WHERE gallery_id = ? AND kind = 'proof'", {g.id})
          ->integer(0);
  return {{"_id", g.id},
          {"id", g.id},
          {"title", g.title},
          {"eventDate", or_null(g.event_date)},
          {"eventTime", or_null(g.event_time)},
          {"sortOrder", g.sort_order},
          {"status", g.status},
          {"total_photos", photos},
          {"client_gallery_payment_locked", eligible && !g.deliverables_payment_override},
          {"client_gallery_payment_lock_eligible", eligible},
          {"deliverables_payment_override", g.deliverables_payment_override},
          {"outstanding_balance", outstanding}};
}

// Builds lookup tables first (file names, notes, picks, likes), then the per-person arrays, then
// the answer itself. The lambdas capture those tables by reference, so files_json must run after
// the picks and likes are complete.
Json gallery_detail_json(Context& ctx, const GalleryRecord& g, const BookingRef& b, bool viewer_is_owner) {
  GalleryStore& store = ctx.galleries;
  auto proofs = store.files(g.id, FileKind::Proof);
  auto edited = store.files(g.id, FileKind::Edited);
  auto extra = store.files(g.id, FileKind::Extra);

  std::map<std::string, std::string> names;  // file id → name, every kind
  for (const auto* list : {&proofs, &edited, &extra})
    for (const auto& f : *list) names[f.id] = f.file_name;

  // Client activity per person (by the e-mail they gave on the site).
  std::map<std::string, Json> notes;  // e-mail → [{file_name, note}]
  for (const auto& c : store.comments(g.id)) {
    if (!notes.count(c.email)) notes[c.email] = Json::array();
    notes[c.email].push_back({{"file_name", names[c.file_id]}, {"note", c.text}});
  }
  // Ids without an entry in the names table are left out, so the result can be shorter than the
  // list of ids.
  auto names_of = [&](const std::vector<std::string>& ids) {
    Json out = Json::array();
    for (const auto& id : ids)
      if (names.count(id)) out.push_back(names[id]);
    return out;
  };
  Json selection_by_email = Json::array();
  std::set<std::string> picked;  // in somebody's submitted picks
  for (const auto& s : store.submissions(g.id)) {
    // A union over all submissions: a file picked by two people is in the set once and counts once
    // in selected_count.
    picked.insert(s.file_ids.begin(), s.file_ids.end());
    selection_by_email.push_back({{"email", s.email},
                                  {"selected_file_names", names_of(s.file_ids)},
                                  {"file_notes", notes.count(s.email) ? notes[s.email] : Json::array()},
                                  {"submitted_at", iso8601_utc(s.submitted_at)}});
    // The notes went out with this submission. Erasing them leaves only people without a
    // submission for the loop below, so nobody's notes are listed twice.
    notes.erase(s.email);
  }
  for (auto& [email, list] : notes)  // notes from people who have not submitted yet
    selection_by_email.push_back({{"email", email},
                                  {"selected_file_names", Json::array()},
                                  {"file_notes", list},
                                  {"submitted_at", nullptr}});

  // Per person, each like with its time; people with the latest like first.
  struct PersonLikes {
    std::vector<std::pair<std::string, std::int64_t>> likes;  // file id, liked at
    std::int64_t latest = 0;
  };
  std::map<std::string, PersonLikes> likes_of;
  std::set<std::string> liked;
  // Rows come oldest like first, with rowid settling equal times, so each person's likes are
  // already in order of time and need no sorting later.
  for (const Row& r : ctx.db.query(
           "SELECT email, file_id, liked_at FROM gallery_likes WHERE gallery_id = ? ORDER BY liked_at, rowid",
           {g.id})) {
    PersonLikes& p = likes_of[r.text(0)];
    p.likes.emplace_back(r.text(1), r.integer(2));
    p.latest = std::max(p.latest, r.integer(2));
    liked.insert(r.text(1));
  }
  // Holds pointers into likes_of instead of copies. They stay valid because the map is not changed
  // after this point.
  std::vector<std::pair<std::string, const PersonLikes*>> likers;
  likers.reserve(likes_of.size());
  for (const auto& [email, p] : likes_of) likers.emplace_back(email, &p);
  // likes_of runs in e-mail order and the sort is stable, so people whose latest likes have the
  // same time stay in e-mail order.
  std::stable_sort(likers.begin(), likers.end(),
                   [](const auto& x, const auto& y) { return x.second->latest > y.second->latest; });
  Json liked_by_email = Json::array();
  for (const auto& [email, p] : likers) {
    Json file_names = Json::array(), likes = Json::array();
    for (const auto& [id, at] : p->likes) {
      // A like on a file without a known name is not listed, though it has already counted towards
      // the person's latest time.
      if (!names.count(id)) continue;
      file_names.push_back(names[id]);
      likes.push_back({{"file_name", names[id]}, {"liked_at", iso8601_utc(at)}});
    }
    liked_by_email.push_back({{"email", email},
                              {"liked_file_names", file_names},
                              {"liked_at", iso8601_utc(p->latest)},
                              {"likes", likes}});
  }

  // Per person, one entry in `file_names` for each file of each download.
  Json download_activity = Json::array();
  // Maps an e-mail to a position in download_activity rather than to a reference, since appending
  // to the array may move its elements. People keep the order in which their first download
  // appears.
  std::map<std::string, std::size_t> person_at;
  for (const auto& d : store.downloads(g.id)) {
    if (!person_at.count(d.email)) {
      person_at[d.email] = download_activity.size();
      download_activity.push_back(
          {{"email", d.email}, {"file_names", Json::array()}, {"downloads", Json::array()}});
    }
    // This reference is taken after any append for this person and is used only until the next
    // turn of the loop, so it cannot be left dangling.
    Json& person = download_activity[person_at[d.email]];
    Json files = names_of(d.file_ids);
    for (const auto& n : files) person["file_names"].push_back(n);
    person["downloads"].push_back(
        {{"kind", d.kind}, {"file_names", files}, {"created_at", iso8601_utc(d.created_at)}});
  }

  auto files_json = [&](const std::vector<GalleryFileRecord>& list) {
    Json out = Json::array();
    for (const auto& f : list)
      out.push_back(file_json(ctx, f, picked.count(f.id) > 0, liked.count(f.id) > 0));
    return out;
  };
  auto total_size = [](const std::vector<GalleryFileRecord>& list) {
    std::int64_t n = 0;
    for (const auto& f : list) n += f.size;
    return n;
  };
  const std::int64_t total = static_cast<std::int64_t>(proofs.size());
  // Counts over the proofs, not over the picked set, so a picked id that is no proof is ignored
  // and selected cannot exceed total. With 10 proofs and 4 picked, skipped_count is 6 once the
  // selection is submitted and 0 before that.
  const std::int64_t selected = std::count_if(
      proofs.begin(), proofs.end(), [&](const GalleryFileRecord& f) { return picked.count(f.id) > 0; });

  // total_photos and the selected and skipped counts concern proofs only. total_file_size is the
  // size of the edited files once there are some, and of the proofs until then.
  Json j = {{"_id", g.id},
            {"id", g.id},
            {"booking_id", b.id},
            {"booking_name", b.title},
            {"booking_code", b.booking_code},
            {"booking_date", or_null(b.event_date)},
            {"client_name", b.client_name.value_or("")},
            {"client_avatar_url", nullptr},
            {"event_title", g.title},
            {"event_date", or_null(g.event_date)},
            {"event_time", or_null(g.event_time)},
            {"sort_order", g.sort_order},
            {"selection_status", g.status},
            {"selection_submitted_at", time_or_null(g.selection_submitted_at)},
            {"delivered_at", time_or_null(g.delivered_at)},
            {"selection_limit", g.selection_limit},
            {"selection_locked", g.selection_locked},
            {"intended_for_album", g.intended_for_album},
            {"is_standalone", b.is_standalone},
            {"is_published", b.published},
            {"is_shared", !viewer_is_owner},
            {"total_photos", total},
            {"selected_count", selected},
            {"skipped_count", g.selection_submitted_at ? total - selected : 0},
            {"total_file_size", edited.empty() ? total_size(proofs) : total_size(edited)},
            {"total_files_delivered", static_cast<std::int64_t>(edited.size())},
            {"files", files_json(proofs)},
            {"edited_files", files_json(edited)},
            {"extra_files", files_json(extra)},
            {"selection_by_email", selection_by_email},
            {"liked_by_email", liked_by_email},
            {"download_activity", download_activity},
            {"album_cover", cover_json(g.design.cover)},
            {"cover_storage_key", or_null(g.design.cover.storage_key)},
            {"cover_focal_x", g.design.cover.focal_x},
            {"cover_focal_y", g.design.cover.focal_y},
            {"created_at", iso8601_utc(g.created_at)},
            {"updated_at", iso8601_utc(g.updated_at)}};
  // update() overwrites keys of the same name, so total_photos ends up as collection_json's count.
  // The keys erased afterwards repeat values already here under another name, such as "eventDate"
  // beside "event_date".
  j.update(design_json(ctx, g));
  j.update(collection_json(ctx, g, b));
  // The collection's own keys that differ in name from the detail's.
  for (const char* key : {"title", "eventDate", "eventTime", "sortOrder", "status"}) j.erase(key);
  j["_id"] = g.id;
  return j;
}

// Builds one filter and one argument list, uses them for the total, then extends both for the
// page. Paging counts galleries, so a booking whose galleries straddle a page boundary appears on
// both pages, each time with only that page's galleries.
Json gallery_list_json(Context& ctx, const GalleryListQuery& q) {
  std::string where = kVisibleGalleries;
  // Placeholders are numbered, so the order of this list matters: the viewer must be ?1 and the
  // membership ?2, with null standing for every membership.
  std::vector<Value> args{q.viewer_id, q.membership_id ? Value(*q.membership_id) : Value(nullptr)};
  if (q.status) {
    where += " AND g.status = ?3";
    args.push_back(*q.status);
  }
  if (q.q) {
    // The number depends on whether a status was added: the search text is ?3 without one and ?4
    // with one. All four LIKE tests share that single argument.
    const std::string n = std::to_string(args.size() + 1);
    where += " AND (b.title LIKE ?" + n + " OR c.name LIKE ?" + n + " OR b.booking_code LIKE ?" + n +
             " OR g.title LIKE ?" + n + ")";
    args.push_back("%" + *q.q + "%");
  }
  // Runs before limit and skip are appended, so the arguments match the placeholders this
  // statement has.
  const std::int64_t total = ctx.db.query_one("SELECT COUNT(*) " + where, args)->integer(0);
  // With a status but no search text, limit becomes ?4 and skip ?5. In the query below, both the
  // stored id list and the file id are wrapped in commas before they are compared, so "f1" is not
  // found inside "f12".
  const std::string n = std::to_string(args.size() + 1), m = std::to_string(args.size() + 2);
  args.push_back(q.limit);
  args.push_back(q.skip);
  // Bookings by their most recently updated gallery, galleries likewise inside them.
  const std::string sql =
      "SELECT g.id, g.title, g.status, g.delivered_at, g.selection_limit, g.selection_locked, g.selection_submitted_at, "
      "g.updated_at, g.sort_order, g.cover_storage_key, g.cover_stream_uid, g.cover_focal_x, g.cover_focal_y, "
      "g.cover_start_seconds, b.id, b.title, b.event_date, b.booking_code, c.name, b.owner_id, "
      "(SELECT COUNT(*) FROM gallery_files f WHERE f.gallery_id = g.id AND f.kind = 'proof'), "
      "(SELECT COUNT(*) FROM gallery_files f WHERE f.gallery_id = g.id AND f.kind = 'proof' AND EXISTS (SELECT 1 FROM "
      "gallery_submissions s WHERE s.gallery_id = g.id AND instr(',' || s.file_ids || ',', ',' || f.id || ',') > 0)), "
      "(SELECT f.storage_key FROM gallery_files f WHERE f.gallery_id = g.id ORDER BY f.kind = 'proof' DESC, f.position "
      "LIMIT 1) " +
      where +
      " ORDER BY (SELECT MAX(g2.updated_at) FROM galleries g2 WHERE g2.booking_id = b.id) DESC, b.id, g.updated_at DESC, "
      "g.title, g.id LIMIT ?" +
      n + " OFFSET ?" + m;
  std::vector<BookingSummary> groups;
  // Maps a booking id to its position in groups, which stays right when the vector grows and moves
  // its elements.
  std::map<std::string, std::size_t> index;
  // Remembers each owner's display name, so an owner with several bookings on the page is looked
  // up once.
  std::map<std::string, std::string> owner_names;
  // Columns are read by position and must follow the SELECT: 0 to 13 are the gallery, 14 to 19 the
  // booking with its client and owner, 20 and 21 the proof and selected counts, and 22 the first
  // file's key.
  for (const Row& r : ctx.db.query(sql, args)) {
    const std::string booking_id = r.text(14);
    auto it = index.find(booking_id);
    if (it == index.end()) {
      const std::string owner_id = r.text(19);
      if (!owner_names.count(owner_id)) {
        auto owner = ctx.accounts.find(owner_id);
        // The studio name is preferred, then the account's own name; an owner that is not found
        // gives an empty name.
        owner_names[owner_id] = owner ? (owner->studio_name.empty() ? owner->name : owner->studio_name) : "";
      }
      BookingSummary s;
      s.booking = {{"id", booking_id},
                   {"name", r.text(15)},
                   {"date", r.is_null(16) ? Json(nullptr) : Json(r.text(16))},
                   {"booking_code", r.text(17)},
                   {"client_name", r.is_null(18) ? Json(nullptr) : Json(r.text(18))},
                   {"client_avatar_url", nullptr},
                   {"is_shared", owner_id != q.viewer_id},
                   {"owner_name", owner_names[owner_id]}};
      // The size before the append is the position the new group is about to take, so this must
      // come before push_back.
      it = index.emplace(booking_id, groups.size()).first;
      groups.push_back(std::move(s));
    }
    // Rebuilt from the row so that cover_json can shape it as in the detail answer. Without a
    // storage key or stream uid, album_cover is null and the focal point is not sent.
    GalleryCoverRecord cover;
    cover.storage_key = r.optional_text(9);
    cover.stream_uid = r.optional_text(10);
    cover.focal_x = r.number(11);
    cover.focal_y = r.number(12);
    cover.start_seconds = r.number(13);
    groups[it->second].events.push_back(
        {{"id", r.text(0)},
         {"name", r.text(1)},
         {"status", r.text(2)},
         {"delivered_at", r.is_null(3) ? Json(nullptr) : Json(iso8601_utc(r.integer(3)))},
         {"selection_limit", r.integer(4)},
         {"selection_locked", r.integer(5) != 0},
         {"selection_submitted_at", r.is_null(6) ? Json(nullptr) : Json(iso8601_utc(r.integer(6)))},
         {"updated_at", iso8601_utc(r.integer(7))},
         {"sort_order", r.integer(8)},
         {"album_cover", cover.storage_key || cover.stream_uid ? cover_json(cover) : Json(nullptr)},
         {"total_photos", r.integer(20)},
         {"selected_count", r.integer(21)},
         // The image a card shows: the album cover, else the gallery's first file.
         {"cover_storage_key", cover.storage_key ? Json(*cover.storage_key)
                               : r.is_null(22)   ? Json(nullptr)
                                                 : Json(r.text(22))}});
  }
  Json items = Json::array();
  std::int64_t listed = 0;
  for (auto& s : groups) {
    // Counts galleries, not bookings, and must happen before the events are moved out on the next
    // line. With a total of 45, skip 20 and 20 listed there is more, as 40 < 45; with skip 40 and
    // 5 listed there is not.
    listed += static_cast<std::int64_t>(s.events.size());
    items.push_back({{"booking", std::move(s.booking)}, {"events", std::move(s.events)}});
  }
  return {{"items", items}, {"total", total}, {"has_more", q.skip + listed < total}};
}

}  // namespace pelgo::service
