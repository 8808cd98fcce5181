// The picker's rows: the album's photos with their analysis, starting and cancelling the
// analysis, its progress, and the auto-selection.
#include <set>
#include <sstream>

#include "albums/album_photos.hpp"
#include "albums/album_work.hpp"
#include "albums/auto_select.hpp"
#include "albums/album_access.hpp"
#include "albums/route_support.hpp"
#include "albums/routes.hpp"
#include "core/context.hpp"

namespace pelgo::service::albums {
namespace {

// Empty pieces are dropped, so "a,,b," gives a and b, and an empty text gives an empty list.
// Spaces are kept as part of an item.
std::vector<std::string> comma_list(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// The photos named in `ids` among `files`; 400 with the ids that are not there.
std::vector<GalleryFileRecord> named_files(const std::vector<GalleryFileRecord>& files,
                                           const std::vector<std::string>& ids) {
  // The set removes repeated ids. Each file found erases its id, so what remains after the loop is
  // exactly the missing ones.
  std::set<std::string> wanted(ids.begin(), ids.end());
  std::vector<GalleryFileRecord> out;
  for (const auto& f : files)
    if (wanted.erase(f.id)) out.push_back(f);
  if (!wanted.empty())
    throw HttpError(400, "Some photos are not in this album", "missing_photos",
                    {{"missing_photo_ids", std::vector<std::string>(wanted.begin(), wanted.end())}});
  // In the order of `files`, not of the request.
  return out;
}

void photos(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  // The default applies only when the parameter is absent; a given value goes to file_kind_of as
  // it is.
  const FileKind kind = file_kind_of(call.query("file_type").value_or("selection"));
  const AlbumPhotoSet set = album_photo_set(work.ctx.galleries, work.analysis, access, album, {kind});
  Json list = Json::array();
  for (const auto& p : set.photos) list.push_back(picker_photo_json(set, p));
  reply_json(call.res, 200, {{"photos", list}});
}

void analysis_status(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  const FileKind kind = file_kind_of(call.query("file_type").value_or("selection"));
  const auto selected = comma_list(call.query("selected_photo_ids").value_or(""));
  // An empty selection is passed as null so that the counts cover the whole set instead of no
  // photos.
  const AlbumPhotoSet set = album_photo_set(work.ctx.galleries, work.analysis, access, album, {kind},
                                            selected.empty() ? nullptr : &selected);
  const int total = set.counts.total;
  // Of 10 photos with 3 pending and 1 failed, 6 are ready and the analysis is not complete. Once
  // the 3 settle it is complete, even with the failed one.
  const int ready = total - set.counts.pending - set.counts.failed;
  // Failed photos are settled too: waiting longer would not change them.
  reply_json(call.res, 200,
             {{"total", total},
              {"ready", ready},
              {"failed", set.counts.failed},
              {"complete", set.counts.pending == 0}});
}

void analyze(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const Json body = call.json();
  const auto ids = optional_string_list(body, "selected_photo_ids");
  // Anything but a literal true, including the text "true", counts as false rather than as an
  // error.
  const bool again =
      body.contains("reanalyze") && body["reanalyze"].is_boolean() && body["reanalyze"].get<bool>();
  const auto files = album_files(work.ctx.galleries, access, album);
  // No list or an empty one means every file of the album. With a list, one unknown id fails the
  // whole request before anything is queued.
  const int queued =
      work.analyse(album.booking_id, ids && !ids->empty() ? named_files(files, *ids) : files, again);
  // 202 because the photos are only queued here; clients follow the progress through
  // analysis-status.
  reply_json(call.res, 202, {{"queued", queued}});
}

void cancel(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kChangeAlbums);
  const Json body = call.json();
  const auto ids = optional_string_list(body, "selected_photo_ids");
  // A job id that is not a string is treated as absent, so only the photo analysis is cancelled.
  const auto job_id = body.contains("generate_job_id") && body["generate_job_id"].is_string()
                          ? std::optional(body["generate_job_id"].get<std::string>())
                          : std::nullopt;
  // The job comes first: when it is not found, the 404 leaves the photo analysis untouched.
  if (job_id && !work.jobs.cancel(album.booking_id, album.id, *job_id))
    throw HttpError(404, "Generation job not found");
  // As in analyze, no list or an empty one stands for all the album's files.
  std::vector<std::string> photo_ids;
  if (ids && !ids->empty())
    photo_ids = *ids;
  else
    for (const auto& f : album_files(work.ctx.galleries, access, album)) photo_ids.push_back(f.id);
  const int cancelled = work.analysis.cancel(album.booking_id, photo_ids);
  // An id that was given but not found has already thrown, so the presence of an id here means the
  // job was cancelled.
  reply_json(call.res, 200, {{"cancelled_photos", cancelled}, {"job_cancelled", job_id.has_value()}});
}

void auto_select_photos(AlbumWork& work, Call& call) {
  auto [access, album] = reach_album(work, call, kReadAlbums);
  // Without the parameter, the album's own page limit applies. The photo count stays optional and
  // is passed on as such.
  const int max_pages = query_int_in(call, "max_pages", 2, 200).value_or(album.max_pages);
  const auto photo_count = query_int_in(call, "photo_count", 1, kMaxAlbumPhotos);
  // Finals when the collections have them, else the proofs.
  const auto type = call.query("file_type");
  AlbumPhotoSet set = album_photo_set(work.ctx.galleries, work.analysis, access, album,
                                      {type ? file_kind_of(*type) : FileKind::Edited});
  // The fallback applies only when the caller named no type. An explicit type with no photos gives
  // a selection from an empty set, not from the proofs.
  if (!type && set.photos.empty())
    set = album_photo_set(work.ctx.galleries, work.analysis, access, album, {FileKind::Proof});
  // Nothing is saved: the selection is only returned, which is why read access is enough.
  const Selection s = auto_select(set.judged, set.counts, max_pages, photo_count);
  reply_json(call.res, 200,
             {{"photo_ids", s.photo_ids},
              {"warnings", s.warnings},
              {"selection_count", s.photo_ids.size()},
              {"scene_breakdown", Json(s.scene_breakdown)}});
}

}  // namespace

void register_album_photo_routes(Router& router, const std::shared_ptr<AlbumWork>& work) {
  const std::string base = "/bookings/{id}/albums/{albumId}";
  router.get(base + "/photos", [work](Call& call) { photos(*work, call); });
  router.get(base + "/analysis-status", [work](Call& call) { analysis_status(*work, call); });
  router.post(base + "/analyze", [work](Call& call) { analyze(*work, call); });
  router.post(base + "/cancel", [work](Call& call) { cancel(*work, call); });
  router.get(base + "/auto-select", [work](Call& call) { auto_select_photos(*work, call); });
}

}  // namespace pelgo::service::albums
