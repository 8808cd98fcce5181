// "/itinerary": POST builds (or reuses) the itinerary of the selected photos, PUT stores the
// studio's edit with `source` "edited".
#include "albums/album_itinerary.hpp"
#include "albums/album_photos.hpp"
#include "albums/album_work.hpp"
#include "albums/itinerary.hpp"
#include "core/context.hpp"
#include "albums/album_access.hpp"
#include "albums/route_support.hpp"
#include "albums/routes.hpp"
#include "http/json_fields.hpp"

namespace pelgo::service::albums {
namespace {

// Answers with the itinerary that album_itinerary returns for the given photos, whether it was
// built now or reused. It needs the right to change albums.
void build(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const Json body = call.json();
  // A missing list is read as an empty one, so both end in the same 400 below.
  const auto ids = optional_string_list(body, "selected_photo_ids").value_or(std::vector<std::string>{});
  if (ids.empty() || ids.size() > static_cast<std::size_t>(kMaxAlbumPhotos))
    throw HttpError(400,
                    "'selected_photo_ids' must name 1 to " + std::to_string(kMaxAlbumPhotos) + " photos");
  // Absent means false, which leaves album_itinerary free to reuse a stored itinerary.
  const bool refresh = fields::optional_bool(body, "refresh").value_or(false);
  reply_json(call.res, 200,
             {{"itinerary", itinerary_answer(album_itinerary(work, access, album, ids, refresh))}});
}

void edit(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const Json body = call.json();
  std::vector<std::string> known;
  // Photo ids in the edit are checked against the album's current files, not against an earlier
  // selection.
  for (const auto& f : album_files(work.ctx.galleries, access, album)) known.push_back(f.id);
  // A body without "items" passes null, leaving the refusal to checked_items. It throws before
  // anything is stored, so a rejected edit leaves the previous itinerary in place.
  const Json items = checked_items(body.contains("items") ? body["items"] : Json(), known);
  const Json stored = {{"items", items}, {"source", "edited"}};
  // Stored under kItineraryKind for this album.
  work.attachments.put(album.id, kItineraryKind, stored);
  reply_json(call.res, 200, {{"itinerary", itinerary_answer(stored)}});
}

}  // namespace

void register_album_itinerary_routes(Router& router, const std::shared_ptr<AlbumWork>& work) {
  const std::string path = "/bookings/{id}/albums/{albumId}/itinerary";
  router.post(path, [work](Call& call) { build(*work, call); });
  router.put(path, [work](Call& call) { edit(*work, call); });
}

}  // namespace pelgo::service::albums
