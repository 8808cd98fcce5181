// The editor's reports and what is learned from them: "/bookings/{id}/album-style" (the
// studio's style profile), "/editor-actions" and "/outcome" of an album; and
// "/improvement", which drops an improved layout the editor has used or declined.
#include <algorithm>

#include "albums/album_work.hpp"
#include "albums/album_access.hpp"
#include "albums/routes.hpp"
#include "albums/style_store.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service::albums {
namespace {

constexpr std::size_t kMaxActionTypeChars = 64;

// Accepts 1 to 64 characters from a-z and underscore, so "choose_layout" passes while "Layout2"
// and an absent value (null) do not. The is_string test must come first because get_ref throws on
// another type.
bool is_action_type(const Json& v) {
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  return !s.empty() && s.size() <= kMaxActionTypeChars &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

// The profile is looked up by the booking's owner, not by the caller, which is the same key
// editor_actions stores under.
void style(AlbumWork& work, Call& call) {
  const BookingAccess access =
      reach_booking(work.ctx.db, call.principal().user_id, call.param("id"), kReadAlbums);
  reply_json(call.res, 200, work.style.profile(access.owner_id));
}

void editor_actions(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const Json body = call.json();
  // An absent 'actions' becomes null here, so the list test below refuses it with the same 400 as
  // a wrong type.
  const Json actions = body.value("actions", Json());
  if (!actions.is_array() || actions.empty() || actions.size() > kMaxActionsPerPost)
    throw HttpError(400,
                    "'actions' must be a list of 1 to " + std::to_string(kMaxActionsPerPost) + " actions");
  // The whole batch is checked before any of it is stored, so one bad entry refuses them all.
  // StyleStore::add_actions reads 'action_type' without a check of its own and relies on this
  // loop.
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const Json& a = actions[i];
    // The order of the tests matters: value() throws on a non-object, and operator[] on a const
    // object needs the key to exist. A 'spread_index' of 2.0 is refused as a float, while a
    // negative integer passes.
    if (!a.is_object() || !is_action_type(a.value("action_type", Json())) || !a.contains("spread_index") ||
        !a["spread_index"].is_number_integer())
      throw HttpError(400, "'actions[" + std::to_string(i) +
                               "]' needs an 'action_type' (lower-case words) and a whole 'spread_index'");
  }
  work.style.add_actions(access.owner_id, album.id, actions);
  call.res.status = 204;
}

void outcome(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  if (fields::optional_string(call.json(), "trigger") != "export")
    throw HttpError(400, "'trigger' must be export");
  work.style.add_outcome(album.id, "export");
  call.res.status = 204;
}

void discard_improvement(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  // The edit returns true only if an improved layout was there to erase. is_object guards the
  // erase, which throws on other JSON types, including the null that draft["album"] creates when
  // the key is absent.
  work.albums.update_draft(album.id, [](Json& draft) {
    Json& a = draft["album"];
    return a.is_object() && a.erase("improved_album") > 0;
  });
  call.res.status = 204;
}

}  // namespace

// Each handler captures the shared pointer by value, so the AlbumWork lives as long as any
// registered route does.
void register_album_style_routes(Router& router, const std::shared_ptr<AlbumWork>& work) {
  const std::string base = "/bookings/{id}/albums/{albumId}";
  router.get("/bookings/{id}/album-style", [work](Call& call) { style(*work, call); });
  router.post(base + "/editor-actions", [work](Call& call) { editor_actions(*work, call); });
  router.post(base + "/outcome", [work](Call& call) { outcome(*work, call); });
  router.del(base + "/improvement", [work](Call& call) { discard_improvement(*work, call); });
}

}  // namespace pelgo::service::albums
