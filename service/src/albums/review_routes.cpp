// "/review": the rule-based pre-print review of the album's saved draft, with each photo's
// measured size and faces.
#include "albums/album_review.hpp"
#include "albums/album_work.hpp"
#include "albums/client_proofing.hpp"
#include "albums/album_access.hpp"
#include "albums/routes.hpp"

namespace pelgo::service::albums {
namespace {

// Works on the saved draft, not on the published album, and answers 409 when there is no draft
// with an album object in it. Although it is a POST, it asks for kReadAlbums.
void review(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  if (!album.draft || !album.draft->contains("album") || !(*album.draft)["album"].is_object())
    throw HttpError(409, "Save the album before reviewing it", "no_draft");
  // Two sources are merged by photo id: file names from the album, then size and faces from the
  // booking's analysis. operator[] creates missing entries, so an analysed photo outside the album
  // gets one too, and a photo without signals keeps the defaults of ReviewPhoto.
  std::map<std::string, ReviewPhoto> photos;
  for (const auto& [id, file] : photo_files(album)) photos[id].file_name = file.file_name;
  for (const auto& [id, record] : work.analysis.of_booking(album.booking_id)) {
    if (!record.signals) continue;
    ReviewPhoto& p = photos[id];
    p.width = record.signals->width;
    p.height = record.signals->height;
    p.faces = record.signals->faces;
  }
  reply_json(call.res, 200, review_album((*album.draft)["album"], photos, work.catalogue));
}

}  // namespace

void register_album_review_routes(Router& router, const std::shared_ptr<AlbumWork>& work) {
  router.post("/bookings/{id}/albums/{albumId}/review", [work](Call& call) { review(*work, call); });
}

}  // namespace pelgo::service::albums
