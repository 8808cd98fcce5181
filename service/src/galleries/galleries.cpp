/*
 * Serves the studio's side of galleries: lists and details, settings, design, cover, file order,
 * moving, deleting and publishing. A handler for one booking or gallery first calls reach_booking
 * or reach_gallery with the right it needs, then validates the body, writes through ctx.galleries
 * and answers. Records held from before a write are copies, so handlers that report changed values
 * read them again. Steps that must succeed together run in one transaction, and stored objects are
 * removed only after their rows are gone.
 */
#include "galleries/galleries.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "bookings/booking_access.hpp"
#include "bookings/booking_store.hpp"
#include "bookings/bookings.hpp"
#include "people/clients.hpp"
#include "galleries/gallery_access.hpp"
#include "galleries/gallery_answers.hpp"
#include "galleries/galleries_store.hpp"
#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/calendar_fields.hpp"
#include "http/json_fields.hpp"
#include "http/paging.hpp"
#include "galleries/music/gallery_music.hpp"
#include "galleries/music/track_choice.hpp"
#include "objects/object_store.hpp"
#include "store/database.hpp"

namespace pelgo::service {
namespace {

// Cuts blanks from both ends: "  ab " has its first other character at 2 and its last at 3, so 2
// characters are kept. Text of blanks alone returns early, because there is no position to cut
// from.
std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Trims before checking, so a title of blanks counts as empty and padding does not use up the 200.
// Creating a collection, renaming it and making a standalone one all pass through here and share
// its rules.
std::string collection_title(const Json& body) {
  std::string title = trimmed(fields::required_string(body, "title"));
  if (title.empty()) throw HttpError(400, "Enter a collection name");
  if (title.size() > 200) throw HttpError(400, "'title' is longer than 200 characters");
  return title;
}

// Missing and blank parameters both come back as nothing, so "?status=" lists without a filter
// instead of failing the status check in list_query.
std::optional<std::string> query_text(const Call& call, const char* name, std::size_t max) {
  auto v = call.query(name);
  if (!v) return std::nullopt;
  std::string t = trimmed(*v);
  if (t.empty()) return std::nullopt;
  if (t.size() > max)
    throw HttpError(400, std::string("'") + name + "' is longer than " + std::to_string(max) + " characters");
  return t;
}

// Builds the query both list routes share. The viewer is taken from the signed-in caller, not from
// the request's parameters; the membership route adds its id afterwards.
GalleryListQuery list_query(const Call& call) {
  GalleryListQuery q;
  q.viewer_id = call.principal().user_id;
  PageRequest page = read_page(call, 20, 100);
  q.limit = page.limit;
  q.skip = page.skip;
  q.q = query_text(call, "q", 200);
  q.status = query_text(call, "status", 20);
  if (q.status && *q.status != "new" && *q.status != "pending" && *q.status != "ready" &&
      *q.status != "edited" && *q.status != "delivered")
    throw HttpError(400, "'status' must be new, pending, ready, edited or delivered");
  return q;
}

// Design keys and the values each takes; null clears a key.
const std::map<std::string, std::set<std::string>>& design_choices() {
  // The keys double as column names: update_design passes them on to set_design as they are. A new
  // key therefore needs a column of the same name, and a key must not come from the request
  // itself.
  static const std::map<std::string, std::set<std::string>> kChoices = {
      {"color_theme", {"pelgo", "beachside-escape", "sunset-radiance", "lavender-dreams", "custom"}},
      {"font", {"classic", "elegant", "editorial", "modern"}},
      {"cover_template", {"classic", "split", "label", "framed"}},
      {"spacing", {"compact", "standard", "spacious"}},
      {"roundness", {"flat", "rounded", "extra"}},
      {"thumbnail_size", {"regular", "large"}}};
  return kChoices;
}

// Takes exactly "#" and six hex digits in either case: "#1a2B3c" passes, "#fff" does not. The
// length is tested first so that the indexes below stay inside the string.
bool is_hex_colour(const Json& v) {
  if (!v.is_string()) return false;
  const std::string s = v.get<std::string>();
  if (s.size() != 7 || s[0] != '#') return false;
  for (std::size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Returns nothing for a missing or null key and leaves the default to the caller. The error text
// prints the bounds as whole numbers, so a bound such as 0.5 would be shown as 0.
std::optional<double> bounded_number(const Json& body, const char* key, double min, double max) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // The type is tested first because get<double> throws on text. The finite test is needed because
  // NaN is neither below min nor above max and would pass both comparisons.
  if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < min ||
      it->get<double>() > max)
    throw HttpError(400, std::string("'") + key + "' must be a number from " +
                             std::to_string(static_cast<int>(min)) + " to " +
                             std::to_string(static_cast<int>(max)));
  return it->get<double>();
}

// Applies a design change: only keys present in the body change. 400 names the key.
void update_design(Context& ctx, const GalleryRecord& g, const std::string& owner_id, const Json& body) {
  // Changes are gathered here and written at the end, so a bad value found late leaves the earlier
  // ones unsaved too.
  std::vector<std::pair<std::string, Value>> sets;
  for (const auto& [key, values] : design_choices()) {
    if (!body.contains(key)) continue;
    const Json& v = body[key];
    if (v.is_null()) {
      sets.emplace_back(key, nullptr);
      continue;
    }
    if (!v.is_string() || !values.count(v.get<std::string>())) {
      // The set keeps its values sorted, so the message lists them alphabetically: "'spacing' must
      // be one of compact, spacious, standard".
      std::string list;
      for (const auto& s : values) list += (list.empty() ? "" : ", ") + s;
      throw HttpError(400, "'" + key + "' must be one of " + list);
    }
    sets.emplace_back(key, v.get<std::string>());
  }
  // The three colours are taken together or not at all, so a theme cannot end up with a new
  // background and an old text colour. A null adds nothing to the change.
  if (body.contains("custom_colors") && !body["custom_colors"].is_null()) {
    const Json& c = body["custom_colors"];
    if (!c.is_object() || !is_hex_colour(c.value("background", Json())) ||
        !is_hex_colour(c.value("text", Json())) || !is_hex_colour(c.value("accent", Json())))
      throw HttpError(400, "'custom_colors' needs background, text and accent as #RRGGBB");
    sets.emplace_back("custom_background", c["background"].get<std::string>());
    sets.emplace_back("custom_text", c["text"].get<std::string>());
    sets.emplace_back("custom_accent", c["accent"].get<std::string>());
  }
  const bool wants_custom = body.contains("color_theme") && body["color_theme"] == "custom";
  // Colours saved earlier are enough, so a studio can return to its custom theme without sending
  // them again.
  if (wants_custom && !body.contains("custom_colors") && !g.design.custom_background)
    throw HttpError(400, "'custom_colors' is required for the custom theme");
  if (body.contains("cover_date")) {
    // Inside this block an empty date means the key was sent without a value, which clears the
    // column. A key that was not sent does not get here.
    auto date = fields::optional_date(body, "cover_date");
    sets.emplace_back("cover_date", date ? Value(*date) : Value(nullptr));
  }
  // Music is checked before anything changes and saved with its details once the rest is in.
  std::optional<music::GalleryMusic> chosen_music;
  if (body.contains("music_source")) {
    if (body["music_source"].is_null()) {
      // The four columns are cleared together so that no track or clip times stay behind without a
      // source.
      for (const char* key : {"music_source", "music_track_id", "music_start_seconds", "music_end_seconds"})
        sets.emplace_back(key, nullptr);
    } else {
      chosen_music = music::design_music(ctx, g.id, owner_id, body);
    }
  }
  // Unknown keys are skipped without an error, so a body holding nothing else ends here.
  if (sets.empty() && !chosen_music) throw HttpError(400, "Nothing to change: send a design key");
  if (chosen_music) music::GalleryMusicStore(ctx.galleries, ctx.clock).set(*chosen_music);
  if (!sets.empty()) ctx.galleries.set_design(g.id, sets);  // columns from the fixed tables above
}

// Every stored key of a file record (the file, its proof, export, poster and renditions).
std::vector<std::string> stored_keys(const GalleryFileRecord& f) {
  std::vector<std::string> keys{f.storage_key};
  for (const auto* k : {&f.proof_storage_key, &f.export_storage_key, &f.poster_storage_key})
    if (*k) keys.push_back(**k);
  // Renditions have no column of their own; their keys are the file's key plus a suffix, as in
  // "a.jpg.r-thumb.jpg". They are listed whether or not they were made. A new kind of rendition
  // must be added here, or its objects outlive the file.
  for (const char* r : {".r-thumb.jpg", ".r-display.jpg", ".r-locked_thumb.jpg", ".r-locked_display.jpg"})
    keys.push_back(f.storage_key + r);
  return keys;
}

// Removes the objects of a file unless another file record still names them.
void delete_objects(Context& ctx, const GalleryFileRecord& f, const std::string& owner_id) {
  // The file's own record must be gone before this runs, or the query would find that record and
  // keep its objects. Both callers remove the rows first. The key is bound four times, once for
  // each column that can name an object.
  for (const auto& key : stored_keys(f)) {
    if (ctx.db.query_one("SELECT 1 FROM gallery_files WHERE storage_key = ? OR proof_storage_key = ? OR "
                         "export_storage_key = ? OR poster_storage_key = ? LIMIT 1",
                         {key, key, key, key}))
      continue;
    ctx.objects.remove(key, owner_id);
  }
}

void delete_gallery(Context& ctx, const ReachedGallery& r) {
  // The records are read before the transaction, since afterwards there would be no rows left to
  // tell which objects to delete.
  std::vector<GalleryFileRecord> files;
  for (FileKind kind : {FileKind::Proof, FileKind::Edited, FileKind::Extra})
    for (auto& f : ctx.galleries.files(r.gallery.id, kind)) files.push_back(std::move(f));
  // The gallery is removed first so that the query counts only the others: a standalone booking
  // goes when none is left, an ordinary booking stays even when empty.
  ctx.db.transaction([&] {
    ctx.galleries.remove_gallery(r.gallery.id);
    // A booking made only to hold this gallery goes with it.
    if (r.booking.is_standalone &&
        !ctx.db.query_one("SELECT 1 FROM galleries WHERE booking_id = ?", {r.booking.id}))
      booking_store::remove(ctx.db, r.booking.id);
  });
  // Runs after the transaction because a rollback could restore rows but not deleted objects.
  for (const auto& f : files) delete_objects(ctx, f, r.booking.owner_id);
}

// Returns the PIN in clear next to its masked form, so it may only be used behind an owner-only
// check, as both of its routes do.
Json gallery_settings_json(Context& ctx, const std::string& booking_id) {
  auto booking = ctx.galleries.booking(booking_id);
  auto pin = ctx.galleries.download_pin(booking_id);
  // The mask has one star for each character of the PIN, or four when there is none. In that case
  // "downloadPin" is left out rather than sent as null.
  Json j = {{"requireDownloadPin", booking && booking->require_download_pin},
            {"download_pin_masked", std::string(pin ? pin->size() : 4, '*')}};
  if (pin) j["downloadPin"] = *pin;
  return j;
}

}  // namespace

// The handlers keep a reference to ctx, so it must outlive the router.
void register_gallery_routes(Router& router, Context& ctx) {
  router.get("/selections",
             [&ctx](Call& call) { reply_json(call.res, 200, gallery_list_json(ctx, list_query(call))); });

  router.get("/team-members/memberships/{id}/events", [&ctx](Call& call) {
    const std::string& id = call.param("id");
    // A malformed id, somebody else's membership and one that is no longer active get the same
    // 404, so the answer does not tell which it was.
    if (!is_record_id(id) ||
        !ctx.db.query_one(
            "SELECT 1 FROM team_invites WHERE id = ? AND member_user_id = ? AND status = 'active'",
            {id, call.principal().user_id}))
      throw HttpError(404, "Membership not found");
    GalleryListQuery q = list_query(call);
    q.membership_id = id;
    reply_json(call.res, 200, gallery_list_json(ctx, q));
  });

  router.get("/selections/gallery-defaults", [&ctx](Call& call) {
    // A studio that has saved nothing has no row and gets the defaults: no text, and the
    // disclaimer switched on.
    auto row = ctx.db.query_one(
        "SELECT selection_disclaimer, selection_disclaimer_enabled FROM gallery_defaults "
        "WHERE owner_id = ?",
        {call.principal().user_id});
    reply_json(call.res, 200,
               {{"selection_disclaimer", row && !row->is_null(0) ? Json(row->text(0)) : Json(nullptr)},
                {"selection_disclaimer_enabled", row ? row->integer(1) != 0 : true}});
  });

  router.patch("/selections/gallery-defaults", [&ctx](Call& call) {
    Json body = call.json();
    const std::string& me = call.principal().user_id;
    auto enabled = fields::optional_bool(body, "selection_disclaimer_enabled");
    // Needed because text is empty both for a key that was not sent and for one sent as null. The
    // first leaves the stored text alone and the second clears it.
    const bool has_text = body.contains("selection_disclaimer");
    auto text = fields::optional_string(body, "selection_disclaimer");
    if (text && text->size() > 500)
      throw HttpError(400, "'selection_disclaimer' is longer than 500 characters");
    if (!enabled && !has_text)
      throw HttpError(400, "Send selection_disclaimer or selection_disclaimer_enabled");
    if (text && trimmed(*text).empty()) text.reset();
    // The outer optional says whether to change the text, the inner one what to store. Sending "
    // " sets the outer and leaves the inner empty, which clears the text; sending only the enabled
    // flag leaves the outer empty.
    std::optional<std::optional<std::string>> disclaimer;
    if (has_text) disclaimer = text;
    ctx.galleries.set_gallery_defaults(me, disclaimer, enabled);
    // Reads back the stored row so that the answer also shows the field this request did not send.
    // It is used without a check and so relies on the save above having left a row.
    auto row = ctx.db.query_one(
        "SELECT selection_disclaimer, selection_disclaimer_enabled FROM gallery_defaults "
        "WHERE owner_id = ?",
        {me});
    reply_json(call.res, 200,
               {{"selection_disclaimer", row->is_null(0) ? Json(nullptr) : Json(row->text(0))},
                {"selection_disclaimer_enabled", row->integer(1) != 0}});
  });

  router.get("/selections/{id}", [&ctx](Call& call) {
    ReachedGallery r =
        reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("id"), kSharedWith);
    reply_json(call.res, 200, gallery_detail_json(ctx, r.gallery, r.booking, r.access.owner));
  });

  router.patch("/selections/{id}/settings", [&ctx](Call& call) {
    ReachedGallery r = reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("id"),
                                     holding("canManageEvents"));
    Json body = call.json();
    // Exactly one of the three must be present, so a body with both "locked" and "selection_limit"
    // is refused instead of being half applied.
    int given = 0;
    for (const char* key : {"selection_limit", "locked", "intended_for_album"})
      given += body.contains(key) ? 1 : 0;
    if (given != 1) throw HttpError(400, "Send one of selection_limit, locked or intended_for_album");
    if (body.contains("selection_limit")) {
      auto limit = fields::optional_integer(body, "selection_limit");
      // A null limit is refused like a number out of range; 0 is accepted.
      if (!limit || *limit < 0 || *limit > 100000)
        throw HttpError(400, "'selection_limit' must be a whole number from 0 to 100000");
      ctx.galleries.set_selection_limit(r.gallery.id, *limit);
    } else {
      const char* key = body.contains("locked") ? "locked" : "intended_for_album";
      auto on = fields::optional_bool(body, key);
      if (!on) throw HttpError(400, std::string("'") + key + "' must be true or false");
      if (body.contains("locked"))
        ctx.galleries.set_selection_locked(r.gallery.id, *on);
      else
        ctx.galleries.set_intended_for_album(r.gallery.id, *on);
    }
    ctx.galleries.touch(r.gallery.id);
    // r.gallery was read before the change, so the answer needs a fresh record. It gives the lock
    // under two names, "selection_locked" and "locked".
    auto g = *ctx.galleries.gallery(r.gallery.id);
    reply_json(call.res, 200,
               {{"selection_limit", g.selection_limit},
                {"selection_locked", g.selection_locked},
                {"locked", g.selection_locked},
                {"intended_for_album", g.intended_for_album}});
  });

  router.patch("/selections/{id}/design", [&ctx](Call& call) {
    ReachedGallery r = reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("id"),
                                     holding("canManageEvents"));
    // The booking's owner is passed, not the caller, who may be a team member working in the
    // studio's gallery.
    update_design(ctx, r.gallery, r.booking.owner_id, call.json());
    Json j = design_json(ctx, *ctx.galleries.gallery(r.gallery.id));
    j["_id"] = r.gallery.id;
    reply_json(call.res, 200, j);
  });

  router.patch("/selections/{id}/cover", [&ctx](Call& call) {
    ReachedGallery r = reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("id"),
                                     holding("canManageEvents"));
    Json body = call.json();
    auto key = fields::optional_string(body, "storage_key");
    auto uid = fields::optional_string(body, "stream_uid");
    // The cover is one of this gallery's own files: never another gallery's or studio's object.
    bool known = !key && !uid;
    for (FileKind kind : {FileKind::Proof, FileKind::Edited, FileKind::Extra})
      for (const auto& f : ctx.galleries.files(r.gallery.id, kind)) {
        auto keys = stored_keys(f);
        if ((key && std::find(keys.begin(), keys.end(), *key) != keys.end()) || (uid && f.stream_uid == *uid))
          known = true;
      }
    if (!known) throw HttpError(400, "The cover must be a file of this gallery");
    // Without other values the focal point is the centre, 0.5 and 0.5, and the start is 0. The
    // numbers are checked while the arguments are built, so a bad one fails the request before the
    // cover changes.
    ctx.galleries.set_cover(r.gallery.id, {key, uid, bounded_number(body, "focal_x", 0, 1).value_or(0.5),
                                           bounded_number(body, "focal_y", 0, 1).value_or(0.5),
                                           bounded_number(body, "start_seconds", 0, 86400).value_or(0)});
    reply_json(call.res, 200,
               {{"album_cover", cover_json(ctx.galleries.gallery(r.gallery.id)->design.cover)}});
  });

  router.patch("/selections/{id}/files/order", [&ctx](Call& call) {
    ReachedGallery r = reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("id"),
                                     holding("canManageEvents"));
    Json body = call.json();
    auto it = body.find("file_names");
    if (it == body.end() || !it->is_array())
      throw HttpError(400, "'file_names' must be a list of file names");
    std::vector<std::string> names;
    // Used twice: here to refuse a name given twice, and below to tell which files the request
    // left out.
    std::set<std::string> seen;
    for (const auto& n : *it) {
      if (!n.is_string()) throw HttpError(400, "'file_names' must be a list of file names");
      if (!seen.insert(n.get<std::string>()).second) throw HttpError(400, "'file_names' names a file twice");
      names.push_back(n.get<std::string>());
    }
    // Checks the whole list before the transaction, so an unknown name changes no order.
    for (const auto& n : names)
      if (!ctx.db.query_one("SELECT 1 FROM gallery_files WHERE gallery_id = ? AND file_name = ?",
                            {r.gallery.id, n}))
        throw HttpError(400, "'" + n + "' is not a file of this gallery");
    ctx.db.transaction([&] {
      // The three kinds are ordered separately because a proof and its final may share a file
      // name; one name in the request then places both, each within its own kind.
      for (FileKind kind : {FileKind::Proof, FileKind::Edited, FileKind::Extra}) {
        auto files = ctx.galleries.files(r.gallery.id, kind);
        std::map<std::string, std::string> ids;
        for (const auto& f : files) ids[f.file_name] = f.id;
        // With files A, B and C and the request naming only C, the order becomes C, A, B.
        std::vector<std::string> order;
        for (const auto& n : names)
          if (ids.count(n)) order.push_back(ids[n]);
        // Files the order does not name keep their order after the named ones.
        for (const auto& f : files)
          if (!seen.count(f.file_name)) order.push_back(f.id);
        ctx.galleries.set_file_order(order);
      }
      ctx.galleries.touch(r.gallery.id);
    });
    reply_json(call.res, 200, {{"ok", true}, {"file_names", names}});
  });

  router.patch("/selections/{id}/booking", [&ctx](Call& call) {
    ReachedGallery r =
        reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("id"), kOwnerOnly);
    Json body = call.json();
    std::string target = fields::required_string(body, "booking_id");
    auto to = ctx.galleries.booking(target);
    // Only between the studio's own bookings.
    if (!to || to->owner_id != r.booking.owner_id) throw HttpError(404, "Booking not found");
    // Moving a gallery to the booking it is already in changes nothing and still answers ok.
    if (to->id != r.booking.id) {
      ctx.db.transaction([&] {
        // The move comes before the query below; otherwise the gallery would still count for its
        // old booking, and an emptied standalone booking would stay behind.
        ctx.galleries.move_gallery(r.gallery.id, to->id);
        if (r.booking.is_standalone &&
            !ctx.db.query_one("SELECT 1 FROM galleries WHERE booking_id = ?", {r.booking.id}))
          booking_store::remove(ctx.db, r.booking.id);
      });
    }
    reply_json(call.res, 200, {{"ok", true}, {"booking_id", to->id}, {"booking_name", to->title}});
  });

  router.get("/bookings/{id}/events", [&ctx](Call& call) {
    BookingAccess access =
        reach_booking(ctx.db, call.principal().user_id, call.param("id"), holding("canViewGallery"));
    auto booking = *ctx.galleries.booking(access.booking_id);
    // Galleries the caller may not see are left out without an error, so a member gets a shorter
    // list and not a refusal.
    Json events = Json::array();
    for (const auto& g : ctx.galleries.galleries_of_booking(access.booking_id))
      if (access.sees_gallery(g.id)) events.push_back(collection_json(ctx, g, booking));
    reply_json(call.res, 200, {{"events", events}});
  });

  router.post("/bookings/{id}/events", [&ctx](Call& call) {
    BookingAccess access =
        reach_booking(ctx.db, call.principal().user_id, call.param("id"), holding("canManageEvents"));
    Json body = call.json();
    // Title, date and time are all read before the gallery is created, so a bad one leaves no
    // collection behind.
    std::string title = collection_title(body);
    auto date = fields::optional_date(body, "eventDate");
    auto time = fields::optional_time(body, "eventTime");
    std::string id = ctx.galleries.create_gallery(access.booking_id, title, date, time);
    reply_json(call.res, 201,
               {{"event", collection_json(ctx, *ctx.galleries.gallery(id),
                                          *ctx.galleries.booking(access.booking_id))}});
  });

  router.patch("/bookings/{id}/events/{galleryId}", [&ctx](Call& call) {
    ReachedGallery r = reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("galleryId"),
                                     holding("canManageEvents"), call.param("id"));
    Json body = call.json();
    // The title goes first: a body with both keys changes only the title.
    if (body.contains("title")) {
      ctx.galleries.set_title(r.gallery.id, collection_title(body));
    } else if (body.contains("deliverables_payment_override")) {
      // Lifting the payment lock is the studio's call alone.
      if (!r.access.owner) throw HttpError(403, "Only the studio can change the payment lock");
      auto on = fields::optional_bool(body, "deliverables_payment_override");
      if (!on) throw HttpError(400, "'deliverables_payment_override' must be true or false");
      ctx.galleries.set_payment_override(r.gallery.id, *on);
    } else {
      throw HttpError(400, "Send title or deliverables_payment_override");
    }
    ctx.galleries.touch(r.gallery.id);
    reply_json(call.res, 200, collection_json(ctx, *ctx.galleries.gallery(r.gallery.id), r.booking));
  });

  router.del("/bookings/{id}/events/{galleryId}", [&ctx](Call& call) {
    ReachedGallery r = reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("galleryId"),
                                     holding("canManageEvents"), call.param("id"));
    delete_gallery(ctx, r);
    call.res.status = 204;
  });

  router.del("/bookings/{id}/events/{galleryId}/files/{fileId}", [&ctx](Call& call) {
    ReachedGallery r = reach_gallery(ctx.db, ctx.galleries, call.principal().user_id, call.param("galleryId"),
                                     holding("canManageEvents"), call.param("id"));
    auto f = ctx.galleries.file_in_gallery(r.gallery.id, call.param("fileId"));
    if (!f) throw HttpError(404, "File not found");
    // A client's pick stays until the finals are in: it is the brief for the edit.
    const bool past_picking = r.gallery.status == "edited" || r.gallery.status == "delivered";
    // Only picked proofs are held back. With the gallery at "pending" a picked proof gives 409; at
    // "edited" or "delivered" it can be removed, as finals and extras can at any status.
    if (f->kind == FileKind::Proof && !past_picking &&
        ctx.db.query_one("SELECT 1 FROM gallery_picks WHERE file_id = ? LIMIT 1", {f->id}))
      throw HttpError(409, "Selected photos can't be removed");
    // The record goes before the objects, as delete_objects requires; f is a copy and keeps the
    // keys it needs.
    ctx.galleries.remove_file(r.gallery.id, f->id);
    delete_objects(ctx, *f, r.booking.owner_id);
    call.res.status = 204;
  });

  router.post("/bookings/standalone-collection", [&ctx](Call& call) {
    const std::string& me = call.principal().user_id;
    Json body = call.json();
    BookingDraft draft;
    draft.title = collection_title(body);
    draft.is_standalone = true;
    draft.client_id = fields::optional_string(body, "clientId");
    std::string booking_id, gallery_id;
    // The booking comes first because the gallery needs its id. Both are made in one transaction,
    // since a standalone booking exists only to hold its gallery.
    ctx.db.transaction([&] {
      booking_id = create_booking(ctx, me, draft);
      gallery_id = ctx.galleries.create_gallery(booking_id, draft.title, std::nullopt, std::nullopt);
    });
    reply_json(call.res, 201,
               {{"eventId", gallery_id}, {"bookingId", booking_id}, {"eventTitle", draft.title}});
  });

  // The PIN is the studio's own: members never see or change it.
  router.get("/bookings/{id}/gallery-settings", [&ctx](Call& call) {
    BookingAccess access = reach_booking(ctx.db, call.principal().user_id, call.param("id"), kOwnerOnly);
    reply_json(call.res, 200, gallery_settings_json(ctx, access.booking_id));
  });

  router.patch("/bookings/{id}/gallery-settings", [&ctx](Call& call) {
    BookingAccess access = reach_booking(ctx.db, call.principal().user_id, call.param("id"), kOwnerOnly);
    auto required = fields::optional_bool(call.json(), "requireDownloadPin");
    // Null is refused like a missing key, so the setting cannot be changed without a clear true or
    // false.
    if (!required) throw HttpError(400, "'requireDownloadPin' is required");
    ctx.galleries.set_require_download_pin(access.booking_id, *required);
    reply_json(call.res, 200, gallery_settings_json(ctx, access.booking_id));
  });

  router.post("/bookings/{id}/publish", [&ctx](Call& call) {
    BookingAccess access =
        reach_booking(ctx.db, call.principal().user_id, call.param("id"), holding("canManageEvents"));
    // Read before publishing for its status, code and client e-mail, which the checks and the
    // answer use.
    auto booking = *ctx.galleries.booking(access.booking_id);
    if (booking.status == "cancelled" || booking.status == "declined")
      throw HttpError(400, "This booking is cancelled: restore it before publishing its gallery");
    // One file of any kind in any collection of the booking is enough; collections without files
    // do not count.
    if (!ctx.db.query_one(
            "SELECT 1 FROM gallery_files f JOIN galleries g ON g.id = f.gallery_id WHERE g.booking_id = ? "
            "LIMIT 1",
            {booking.id}))
      throw HttpError(400, "Add photos to a collection of this booking before publishing");
    ctx.galleries.set_published(booking.id, true);
    // The answer says only whether a client e-mail is on file, not what it is.
    reply_json(call.res, 200,
               {{"ok", true},
                {"published", true},
                {"booking_code", booking.booking_code},
                {"gallery_url", ctx.base_url() + "/b/" + booking.booking_code},
                {"client_email_on_file", booking.client_email.has_value()}});
  });

  router.post("/bookings/{id}/unpublish", [&ctx](Call& call) {
    BookingAccess access =
        reach_booking(ctx.db, call.principal().user_id, call.param("id"), holding("canManageEvents"));
    // Unlike publishing, this asks for neither files nor a certain status, so the gallery of a
    // cancelled booking can still be taken down.
    ctx.galleries.set_published(access.booking_id, false);
    reply_json(call.res, 200, {{"ok", true}, {"published", false}});
  });
}

}  // namespace pelgo::service
