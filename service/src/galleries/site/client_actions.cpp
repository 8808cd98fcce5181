/*
 * Carries out what a client does in a published gallery: reading their state, picking, liking,
 * commenting, submitting and downloading. `run` leads to all of these: it resolves booking code
 * and gallery into a ClientScope, normalises the e-mail and only then passes both to the named
 * action. That e-mail identifies the client in the store, so picks, likes and comments hang on its
 * normalised form. New likes, submissions and downloads end in `notify`, after the store has taken
 * the change.
 */
#include "galleries/site/client_actions.hpp"

#include <algorithm>
#include <cctype>

#include "people/accounts.hpp"
#include "messages/notifications.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "objects/presigned.hpp"

namespace pelgo::service {
using namespace fields;
namespace {

constexpr std::int64_t kDownloadAddressSeconds = 15 * 60;
constexpr std::size_t kMaxCommentChars = 2000;

std::string client_email(const Json& body) {
  std::string email = required_string(body, "email");
  // Trimming and lower-casing make an address typed with a capital or a trailing space find the
  // same picks and likes.
  auto not_space = [](unsigned char c) { return !std::isspace(c); };
  email.erase(email.begin(), std::find_if(email.begin(), email.end(), not_space));
  // `base()` points just past the last non-blank character, so only the trailing blanks go. An
  // address of blanks alone is already empty by now.
  email.erase(std::find_if(email.rbegin(), email.rend(), not_space).base(), email.end());
  std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return std::tolower(c); });
  if (email.size() > 254 || !is_plausible_email(email))
    throw HttpError(400, "'email' must be an e-mail address");
  return email;
}

GalleryFileRecord proof_of(GalleryStore& store, const ClientScope& s, const Json& body) {
  // The lookup is tied to the scope's gallery, so an id from another gallery gives the same 404 as
  // a file that is not a proof.
  auto file = store.file_in_gallery(s.gallery.id, required_string(body, "fileId"));
  if (!file || file->kind != FileKind::Proof) throw HttpError(404, "No such photo in this gallery");
  return *file;
}

std::string plural(std::int64_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

Json ids_json(const std::vector<std::string>& ids) { return Json(ids); }

}  // namespace

bool is_booking_code(const std::string& code) {
  // The length test also catches the empty code, for which `all_of` would be true.
  if (code.size() < 4 || code.size() > 64) return false;
  return std::all_of(code.begin(), code.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

BookingRef ClientActions::booking(const std::string& code) const {
  // A code of the wrong shape is not looked up and gets the same 404 as an unknown one.
  auto booking = is_booking_code(code) ? ctx_.galleries.booking_by_code(code) : std::nullopt;
  if (!booking) throw HttpError(404, "No gallery at this address", "not_found");
  return *booking;
}

ClientScope ClientActions::scope(const std::string& code, const std::string& gallery_id) const {
  BookingRef b = booking(code);
  // The gallery is sought inside the booking, so its id must belong to this code. The published
  // check comes last, so the 403 goes only to a caller whose code and gallery id both match.
  auto gallery = ctx_.galleries.gallery_in_booking(b.id, gallery_id);
  if (!gallery) throw HttpError(404, "No gallery at this address", "not_found");
  if (!b.published) throw HttpError(403, "This gallery is not published", "unpublished");
  return {std::move(b), std::move(*gallery)};
}

Json ClientActions::run(const std::string& code, const std::string& gallery_id, const std::string& action,
                        const Json& body, const std::string& client_address) {
  // Both steps throw on refusal, so the actions can count on a published gallery and a normalised
  // e-mail. An unknown action gets its 404 only after them.
  const ClientScope s = scope(code, gallery_id);
  const std::string email = client_email(body);
  if (action == "state") return state(s, email);
  if (action == "pick") return pick(s, email, body);
  if (action == "like") return like(s, email, body);
  if (action == "comment") return comment(s, email, body);
  if (action == "submit") return submit(s, email);
  if (action == "download") return download(s, email, body, client_address);
  throw HttpError(404, "Unknown gallery action");
}

Json ClientActions::state(const ClientScope& s, const std::string& email) {
  return {{"picked", ids_json(ctx_.galleries.picked_file_ids(s.gallery.id, email))},
          {"liked", ids_json(ctx_.galleries.liked_file_ids(s.gallery.id, email))},
          {"limit", s.gallery.selection_limit},
          {"locked", s.gallery.selection_locked}};
}

Json ClientActions::pick(const ClientScope& s, const std::string& email, const Json& body) {
  const GalleryFileRecord file = proof_of(ctx_.galleries, s, body);
  // A missing `picked` counts as true; only an explicit false asks for the pick to be taken back.
  PickResult r =
      ctx_.galleries.set_pick(s.gallery.id, file.id, email, optional_bool(body, "picked").value_or(true));
  // Built before the switch because the locked and limit refusals carry the same counts as a
  // success, so the client learns the real numbers either way.
  Json detail{{"picked_count", r.picked_by_email}, {"limit", r.limit}};
  switch (r.outcome) {
    case PickOutcome::Done:
      break;
    case PickOutcome::UnknownFile:
      throw HttpError(404, "No such photo in this gallery");
    case PickOutcome::Locked:
      throw HttpError(409, "The studio has locked this selection", "selection_locked", detail);
    case PickOutcome::LimitReached:
      throw HttpError(409, "You can pick up to " + plural(r.limit, "photo"), "selection_limit", detail);
  }
  return detail;
}

Json ClientActions::like(const ClientScope& s, const std::string& email, const Json& body) {
  const GalleryFileRecord file = proof_of(ctx_.galleries, s, body);
  const bool liked = optional_bool(body, "liked").value_or(true);
  // Read before `set_like`, which changes the answer. Only the step from not liked to liked
  // notifies the studio; a repeated like or one taken back stays silent.
  const auto before = ctx_.galleries.liked_file_ids(s.gallery.id, email);
  const bool was = std::find(before.begin(), before.end(), file.id) != before.end();
  if (!ctx_.galleries.set_like(s.gallery.id, file.id, email, liked))
    throw HttpError(404, "No such photo in this gallery");
  if (liked && !was)
    notify(s, "gallery.liked", email + " liked " + file.file_name, {{"fileName", file.file_name}});
  return {{"liked", liked}};
}

Json ClientActions::comment(const ClientScope& s, const std::string& email, const Json& body) {
  const GalleryFileRecord file = proof_of(ctx_.galleries, s, body);
  const std::string text = required_string(body, "text");
  std::size_t chars = 0;
  // Skips UTF-8 continuation bytes, which have the form 10xxxxxx, so the limit counts code points:
  // `né` is 3 bytes but 2 characters.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  // Blank text is refused, but text with content is passed on as sent, outer whitespace included.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos || chars > kMaxCommentChars)
    throw HttpError(400, "'text' must be 1 to 2000 characters");
  auto c = ctx_.galleries.add_comment(s.gallery.id, file.id, email, text);
  if (!c) throw HttpError(404, "No such photo in this gallery");
  return {{"id", c->id}, {"file_id", c->file_id}, {"text", c->text}, {"created_at", c->created_at}};
}

Json ClientActions::submit(const ClientScope& s, const std::string& email) {
  // Must come before the notice below, so that a locked or empty selection is refused without the
  // studio hearing of it.
  SubmitResult r = ctx_.galleries.submit_selection(s.gallery.id, email);
  if (r.outcome == SubmitOutcome::Locked)
    throw HttpError(409, "The studio has locked this selection", "selection_locked");
  if (r.outcome == SubmitOutcome::NothingPicked)
    throw HttpError(400, "Pick at least one photo first", "nothing_picked");
  Json names = Json::array();
  // A pick whose file is not found in the gallery is left out, so the list of names can be shorter
  // than `r.count`.
  for (const auto& id : ctx_.galleries.picked_file_ids(s.gallery.id, email))
    if (auto f = ctx_.galleries.file_in_gallery(s.gallery.id, id)) names.push_back(f->file_name);
  std::int64_t notes = 0;
  // Counts this client's comments out of the whole gallery's; the comparison adds 0 or 1.
  for (const auto& c : ctx_.galleries.comments(s.gallery.id)) notes += c.email == email;
  notify(s, "selection.submitted", email + " submitted " + plural(r.count, "pick"),
         {{"fileNames", names}, {"notesCount", notes}});
  return {{"submitted", r.count}};
}

Json ClientActions::download(const ClientScope& s, const std::string& email, const Json& body,
                             const std::string& client_address) {
  if (s.booking.require_download_pin) {
    const std::int64_t now = ctx_.clock.now_ms();
    // Asked before the PIN is compared, so even the right PIN is refused while the wait lasts. The
    // wait is rounded up to whole seconds, 1500 ms to 2, so that a client who waits as told is not
    // early.
    if (std::int64_t wait = pin_attempts_.wait_ms(s.booking.id, client_address, now); wait > 0)
      throw HttpError(429, "Too many wrong PINs. Try again later.", "pin_attempts",
                      {{"retry_after_seconds", (wait + 999) / 1000}});
    auto pin = optional_string(body, "pin");
    // A missing PIN is asked for without counting as a failed attempt.
    if (!pin || pin->empty()) throw HttpError(403, "Enter the gallery PIN to download", "pin_required");
    if (!ctx_.galleries.check_pin(s.booking.id, *pin)) {
      // Attempts are kept by booking and client address, so the galleries of one booking share a
      // count.
      int left = pin_attempts_.failed(s.booking.id, client_address, now);
      throw HttpError(403, "That PIN is not right", "pin_incorrect", {{"attempts_left", left}});
    }
    pin_attempts_.succeeded(s.booking.id, client_address);
  }
  // An absent `mode` compares unequal, so everything but "extra" means the edited files.
  const bool extra = optional_string(body, "mode") == "extra";
  // This list bounds what can be fetched: ids in `fileIds` are sought in it, so a proof, or a file
  // of the kind not asked for, gives a 404.
  std::vector<GalleryFileRecord> files =
      ctx_.galleries.files(s.gallery.id, extra ? FileKind::Extra : FileKind::Edited);
  std::string kind = "all";
  // A null `fileIds` counts as absent and means all files, while an empty list is refused and not
  // read as everything.
  if (auto it = body.find("fileIds"); it != body.end() && !it->is_null()) {
    if (!it->is_array() || it->empty()) throw HttpError(400, "'fileIds' must be a list of file ids");
    std::vector<GalleryFileRecord> chosen;
    for (const auto& id : *it) {
      // The string test comes before the comparison, so a number in the list matches nothing and
      // ends in the 404.
      auto f = std::find_if(files.begin(), files.end(),
                            [&](const auto& f) { return id.is_string() && f.id == id; });
      if (f == files.end()) throw HttpError(404, "No such file to download in this gallery");
      chosen.push_back(*f);
    }
    kind = chosen.size() == 1 ? "file" : "files";
    files = std::move(chosen);
  }
  // Only a request for all files can arrive here empty, since a chosen list holds at least one.
  if (files.empty()) throw HttpError(404, "There is nothing to download here yet", "nothing_to_download");

  Json out = Json::array(), names = Json::array();
  DownloadRecord record{email, kind, {}, ctx_.clock.now_ms()};
  for (const auto& f : files) {
    // A streamed file is fetched by its uid from the video path. The others get a signed address,
    // for the export copy when there is one and for the stored object otherwise.
    const std::string url = f.stream_uid
                                ? "/video/" + *f.stream_uid + "/downloads/default.mp4"
                                : ctx_.presigned.sign("GET", f.export_storage_key.value_or(f.storage_key),
                                                      kDownloadAddressSeconds);
    out.push_back({{"file_id", f.id}, {"file_name", f.file_name}, {"url", url}});
    names.push_back(f.file_name);
    record.file_ids.push_back(f.id);
  }
  // Recorded once all addresses are made, so a failure while signing leaves neither record nor
  // notice. The record says that addresses were handed out, not that the bytes were fetched.
  ctx_.galleries.record_download(s.gallery.id, record);
  notify(s, "gallery.downloaded",
         email + " downloaded " + plural(static_cast<std::int64_t>(files.size()), "file"),
         {{"fileNames", names}});
  return {{"files", out}};
}

void ClientActions::notify(const ClientScope& s, const std::string& type, const std::string& title,
                           Json meta) {
  const std::string gallery_name = s.gallery.title.empty() ? "Untitled gallery" : s.gallery.title;
  // Goes to the booking's owner. `eventId` and `entityId` both carry the gallery's id, and `href`
  // repeats booking and gallery as the place the notice leads to.
  ctx_.notifications.raise(
      s.booking.owner_id,
      {{"type", type},
       {"title", title},
       {"body", gallery_name + " · " + s.booking.title},
       {"bookingId", s.booking.id},
       {"eventId", s.gallery.id},
       {"entityType", "gallery"},
       {"entityId", s.gallery.id},
       {"href", {{"tab", "selections"}, {"bookingId", s.booking.id}, {"eventId", s.gallery.id}}},
       {"meta", std::move(meta)}});
}

}  // namespace pelgo::service
