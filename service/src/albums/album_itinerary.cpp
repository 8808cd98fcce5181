/*
 * Answers an album's itinerary from the stored record when that may be reused, and otherwise
 * builds one from the selected photos' analysis and stores it. Every selected photo is checked
 * before anything is built, so a refused request leaves the stored record as it was.
 */
#include "albums/album_itinerary.hpp"

#include <algorithm>

#include "albums/album_photos.hpp"
#include "albums/album_work.hpp"
#include "albums/itinerary.hpp"
#include "core/context.hpp"

namespace pelgo::service::albums {

using Json = nlohmann::json;

Json itinerary_answer(const Json& stored) {
  return {{"items", stored.value("items", Json::array())}, {"source", stored.value("source", "built")}};
}

Json album_itinerary(AlbumWork& work, const BookingAccess& access, const AlbumRow& album,
                     const std::vector<std::string>& photo_ids, bool refresh) {
  // Compared and stored in sorted order, so selecting b, a matches a record built from a, b.
  std::vector<std::string> sorted = photo_ids;
  std::sort(sorted.begin(), sorted.end());
  // An edited record is returned whatever the selection. A refresh skips both tests, and the put
  // below then overwrites even an edited record.
  if (auto stored = work.attachments.get(album.id, kItineraryKind); stored && !refresh)
    if (stored->value("source", "") == "edited" ||
        stored->value("selected_photo_ids", Json::array()) == Json(sorted))
      return *stored;

  const AlbumPhotoSet set = album_photo_set(work.ctx.galleries, work.analysis, access, album,
                                            {FileKind::Edited, FileKind::Proof}, &photo_ids);
  std::vector<ItineraryPhoto> photos;
  std::vector<std::string> missing, unanalysed;
  for (const auto& id : photo_ids) {
    const AlbumPhoto* p = set.find(id);
    const JudgedPhoto* j = p ? set.judgement(*p) : nullptr;
    if (!p)
      missing.push_back(id);
    else if (!j)
      unanalysed.push_back(id);
    else
      photos.push_back({id, j->sequence, j->moment_key,
                        j->signals.captured_at ? iso_seconds(*j->signals.captured_at) : std::nullopt,
                        static_cast<int>(j->signals.faces.size())});
  }
  // Ids outside the album are reported first; unanalysed ones surface only once no id is missing.
  if (!missing.empty())
    throw HttpError(400, "Some photos are not in this album", "missing_photos",
                    {{"missing_photo_ids", missing}});
  if (!unanalysed.empty())
    throw HttpError(409, "Some photos are not analyzed yet", "analysis_incomplete",
                    {{"missing_analysis", unanalysed}});
  Json built = build_itinerary(std::move(photos));
  // Kept in the record for the comparison at the next call.
  built["selected_photo_ids"] = sorted;
  work.attachments.put(album.id, kItineraryKind, built);
  return built;
}

}  // namespace pelgo::service::albums
