// Generation: "/generate" checks the request and starts a layout job at once;
// "/generate/jobs/{jobId}" answers its state, and the album with its photos once completed.
#include <set>

#include "albums/album_photos.hpp"
#include "albums/album_work.hpp"
#include "albums/auto_select.hpp"
#include "albums/album_access.hpp"
#include "albums/route_support.hpp"
#include "albums/routes.hpp"
#include "core/context.hpp"

namespace pelgo::service::albums {
namespace {

// Checks the request's own fields first, then the photos and their analysis, and last whether a
// job is active. Only a request that passes them all reaches work.generate(), so a refusal starts
// no job.
void generate(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const Json body = call.json();
  GenerationRequest request;
  // A missing list becomes an empty one, refused below for naming no photo.
  request.photo_ids = optional_string_list(body, "selected_photo_ids").value_or(std::vector<std::string>{});
  // The set drops repeats: [a, b, a] gives 2 against 3.
  const std::set<std::string> unique(request.photo_ids.begin(), request.photo_ids.end());
  if (unique.size() != request.photo_ids.size())
    throw HttpError(400, "'selected_photo_ids' names a photo twice");
  const int selected = static_cast<int>(request.photo_ids.size());
  if (selected == 0) throw HttpError(400, "'selected_photo_ids' must name at least one photo");
  if (selected > kMaxAlbumPhotos)
    throw HttpError(400,
                    "Album generation supports up to " + std::to_string(kMaxAlbumPhotos) +
                        " photos — you selected " + std::to_string(selected) + ".",
                    "too_many_photos", {{"max", kMaxAlbumPhotos}, {"selected", selected}});
  // The count only limits the selection and isn't handed to the job: with a count of 40, 41 photos
  // are refused and 30 pass.
  if (auto count = optional_int_in(body, "photo_count", 1, kMaxAlbumPhotos); count && selected > *count)
    throw HttpError(400,
                    "This album holds " + std::to_string(*count) + " photos — you selected " +
                        std::to_string(selected) + ".",
                    "too_many_photos", {{"max", *count}, {"selected", selected}});
  request.max_pages = optional_int_in(body, "max_pages", 2, 200).value_or(album.max_pages);
  // A size that is no object counts as absent and raises no error; options are treated alike, with
  // an empty object as their fallback.
  request.album_size =
      body.contains("album_size") && body["album_size"].is_object() ? body["album_size"] : album.album_size;
  request.options =
      body.contains("options") && body["options"].is_object() ? body["options"] : Json::object();

  const AlbumPhotoSet set = album_photo_set(work.ctx.galleries, work.analysis, access, album,
                                            {FileKind::Edited, FileKind::Proof}, &request.photo_ids);
  std::vector<std::string> missing, unanalysed, failed;
  // Each id lands in one list at most. "skipped" passes like "ready", as its analysis has ended
  // without a failure; any other status but "failed", such as "queued", counts as unanalysed.
  for (const auto& id : request.photo_ids) {
    const AlbumPhoto* p = set.find(id);
    if (!p)
      missing.push_back(id);
    else if (p->analysis_status == "failed")
      failed.push_back(id);
    else if (p->analysis_status != "ready" && p->analysis_status != "skipped")
      unanalysed.push_back(id);
  }
  // Comes before the analysis check, since waiting for analysis can't help a photo that isn't in
  // the album.
  if (!missing.empty())
    throw HttpError(400, "Some photos are not in this album", "missing_photos",
                    {{"missing_photo_ids", missing}});
  if (!unanalysed.empty() || !failed.empty())
    throw HttpError(409, "Some photos are not analyzed yet", "analysis_incomplete",
                    {{"missing_analysis", unanalysed}, {"failed_analysis", failed}});
  // A queued or running job blocks a new one; a completed, failed or cancelled one doesn't.
  if (work.jobs.active(album.booking_id, album.id))
    throw HttpError(409, "Album generation is already in progress for this album.", "generation_in_progress");

  Json warnings = Json::array();
  // Too many photos for the pages only warns: 30 photos in 4 pages exceed the capacity of 21, yet
  // the job starts.
  const int capacity = photos_for_pages(request.max_pages);
  if (selected > capacity)
    warnings.push_back(std::to_string(selected) + " photos don't fit in " +
                       std::to_string(request.max_pages) + " pages; the weakest are left out");
  // `request` is moved from here, so whatever reads its page limit or photo ids has to come
  // earlier.
  const std::string job_id = work.generate(access, album, std::move(request));
  reply_json(call.res, 202, {{"job_id", job_id}, {"status", "queued"}, {"warnings", warnings}});
}

// Asks only for the right to read, while starting a job needs kChangeAlbums. The job is sought
// under the album reached, so a job id of another album gives 404.
void job(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  auto j = work.jobs.get(album.booking_id, album.id, call.param("jobId"));
  if (!j) throw HttpError(404, "Generation job not found");
  Json out = {{"job_id", j->id}, {"status", j->status}};
  // A cancelled job is reported here too, with the cancellation text as its error.
  if (j->status == "failed") out["error"] = j->error;
  if (j->status == "completed") {
    out["album"] = j->album;
    out["photos"] = j->photos;
  }
  reply_json(call.res, 200, out);
}

}  // namespace

// Each handler holds its own copy of the shared_ptr, so the AlbumWork lives at least as long as
// the routes.
void register_album_generation_routes(Router& router, const std::shared_ptr<AlbumWork>& work) {
  const std::string base = "/bookings/{id}/albums/{albumId}";
  router.post(base + "/generate", [work](Call& call) { generate(*work, call); });
  router.get(base + "/generate/jobs/{jobId}", [work](Call& call) { job(*work, call); });
}

}  // namespace pelgo::service::albums
