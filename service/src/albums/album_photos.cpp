/*
 * Gathers the files of the galleries an album draws on, joins each with its analysis and writes
 * them as JSON. `album_photo_set` builds two lists, all photos and the judged ones, linked by the
 * index in `AlbumPhoto::judged`. Each photo is judged alone while the lists grow, then
 * `judge_album` runs over the whole list. The JSON writers reach a judgement through that index,
 * and `generated_photo_json` picks its keys from the picker's output.
 */
#include "albums/album_photos.hpp"

#include <algorithm>
#include <set>

#include "http/http_error.hpp"

namespace pelgo::service::albums {

using Json = nlohmann::json;

namespace {

// An album that names no galleries gets every gallery of its booking that the user may see. A
// named id outside the booking, or one the user may not see, simply adds nothing.
std::vector<GalleryRecord> album_galleries(GalleryStore& galleries, const BookingAccess& access,
                                           const AlbumRow& album) {
  std::vector<GalleryRecord> out;
  const std::set<std::string> named(album.source_event_ids.begin(), album.source_event_ids.end());
  for (auto& g : galleries.galleries_of_booking(album.booking_id))
    if (access.sees_gallery(g.id) && (named.empty() || named.count(g.id))) out.push_back(std::move(g));
  return out;
}

Json box_json(const Box& b) { return {{"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}}; }

std::string orientation_of(int w, int h) { return w == h ? "square" : w > h ? "landscape" : "portrait"; }

// Rounded to three decimals: 4000 by 3000 gives 1.333. A height of 0 gives 0.0 instead of a
// division by zero.
double aspect_of(int w, int h) { return h > 0 ? std::round(double(w) / double(h) * 1000.0) / 1000.0 : 0.0; }

}  // namespace

// The pointer leads into `photos`, so it holds only while that vector is unchanged; null when the
// id is not in the set.
const AlbumPhoto* AlbumPhotoSet::find(const std::string& id) const {
  for (const auto& p : photos)
    if (p.file.id == id) return &p;
  return nullptr;
}

FileKind file_kind_of(const std::string& file_type) {
  if (file_type == "selection") return FileKind::Proof;
  if (file_type == "edited") return FileKind::Edited;
  throw HttpError(400, "'file_type' must be selection or edited");
}

std::vector<GalleryFileRecord> album_files(GalleryStore& galleries, const BookingAccess& access,
                                           const AlbumRow& album) {
  std::vector<GalleryFileRecord> out;
  for (const auto& g : album_galleries(galleries, access, album))
    for (FileKind kind : {FileKind::Proof, FileKind::Edited})
      for (auto& f : galleries.files(g.id, kind)) out.push_back(std::move(f));
  return out;
}

// Photos come out gallery by gallery, then in the order of `kinds`, then in the store's file
// order.
AlbumPhotoSet album_photo_set(GalleryStore& galleries, const AnalysisStore& analysis,
                              const BookingAccess& access, const AlbumRow& album,
                              const std::vector<FileKind>& kinds, const std::vector<std::string>* only) {
  AlbumPhotoSet set;
  const auto records = analysis.of_booking(album.booking_id);
  // A null `only` means no filter, while a pointer to an empty list filters out every photo.
  const std::set<std::string> wanted =
      only ? std::set<std::string>(only->begin(), only->end()) : std::set<std::string>{};
  for (const auto& g : album_galleries(galleries, access, album)) {
    std::set<std::string> picked;
    // The picks of all submissions to this gallery are merged, so one client's pick is enough to
    // mark a photo.
    for (const auto& s : galleries.submissions(g.id)) picked.insert(s.file_ids.begin(), s.file_ids.end());
    for (FileKind kind : kinds) {
      for (auto& f : galleries.files(g.id, kind)) {
        if (only && !wanted.count(f.id)) continue;
        AlbumPhoto p;
        p.event_name = g.title;
        p.event_sort_order = g.sort_order;
        p.file_type = kind == FileKind::Edited ? "edited" : "selection";
        p.client_selected = picked.count(f.id) > 0;
        // A file without an analysis record keeps an empty status and `judged` at -1, and is
        // counted as pending below.
        if (auto it = records.find(f.id); it != records.end()) {
          p.analysis_status = it->second.status;
          if (p.analysis_status == "ready" && it->second.signals) {
            JudgedPhoto j;
            j.id = f.id;
            j.group = g.id;
            // The index this photo is about to take in `set.photos`, so it must be read before the
            // push below.
            j.position = static_cast<int>(set.photos.size());
            j.signals = *it->second.signals;
            j.verdict = judge_photo(j.signals);
            // Taken before the push, so it is the index the new entry gets.
            p.judged = static_cast<int>(set.judged.size());
            set.judged.push_back(std::move(j));
          }
        }
        // `f` is moved from here, so every read of `f.id` has to come earlier.
        p.file = std::move(f);
        set.photos.push_back(std::move(p));
      }
    }
  }
  // Runs once every photo is in, as it compares them with each other. The indices stored in the
  // photos depend on `judged` keeping its order through this call.
  judge_album(set.judged);
  set.counts.total = static_cast<int>(set.photos.size());
  for (const auto& p : set.photos) {
    // Ready and skipped photos count in neither group: with one each of ready, skipped, failed,
    // queued and no status, total is 5, failed 1 and pending 2.
    if (p.analysis_status == "failed")
      ++set.counts.failed;
    else if (p.analysis_status != "ready" && p.analysis_status != "skipped")
      ++set.counts.pending;
  }
  return set;
}

// Every photo gets the file's own facts; the judgement's keys follow only when there is one.
// Optional values are left out rather than written as null.
Json picker_photo_json(const AlbumPhotoSet& set, const AlbumPhoto& p) {
  const auto& f = p.file;
  Json j = {{"photo_id", f.id},
            {"event_id", f.gallery_id},
            {"event_name", p.event_name},
            {"event_sort_order", p.event_sort_order},
            {"file_name", f.file_name},
            {"storage_key", f.storage_key},
            {"export_storage_key", f.export_storage_key.value_or(f.storage_key)},
            {"file_type", p.file_type},
            {"client_selected", p.client_selected},
            {"renditions_version", f.renditions_version}};
  if (f.proof_storage_key) j["proof_storage_key"] = *f.proof_storage_key;
  // A queued photo, or one with no status, gets no `analysis_status` key.
  if (p.analysis_status == "ready" || p.analysis_status == "skipped" || p.analysis_status == "failed")
    j["analysis_status"] = p.analysis_status;
  if (p.analysis_status == "skipped") {  // a video: not for the printed book
    j["album_worthy"] = false;
    j["cull_reason"] = "unknown";
  }
  if (f.width && f.height) {
    j["width"] = *f.width;
    j["height"] = *f.height;
  }
  if (f.captured_at) j["captured_at"] = *f.captured_at;
  const JudgedPhoto* jp = set.judgement(p);
  // Photos without a judgement end here, so readers must cope with `hero`, `scene`, `story_rank`
  // and the rest being absent.
  if (!jp) return j;
  const PhotoSignals& s = jp->signals;
  const Verdict& v = jp->verdict;
  j["album_worthy"] = v.album_worthy;
  if (!v.cull_reason.empty()) j["cull_reason"] = v.cull_reason;
  if (!jp->duplicate_cluster_id.empty()) j["duplicate_cluster_id"] = jp->duplicate_cluster_id;
  j["story_rank"] = v.story_rank;
  j["emotion_score"] = v.emotion_score;
  j["hero"] = jp->hero;
  j["scene"] = v.scene;
  j["shot_type"] = v.shot_type;
  j["face_count"] = s.faces.size();
  if (!s.faces_direction.empty()) j["faces_direction"] = s.faces_direction;
  Json boxes = Json::array();
  for (const Box& b : s.faces) boxes.push_back(box_json(b));
  j["face_boxes"] = boxes;
  // The first face counts as the primary one, so the order of `faces` matters.
  if (!s.faces.empty()) j["primary_face_box"] = box_json(s.faces.front());
  // The analysed size replaces the file record's width and height set above, which keeps it in
  // step with the orientation and ratio below. The analysed capture time likewise replaces the
  // record's when there is one.
  j["width"] = s.width;
  j["height"] = s.height;
  j["orientation"] = orientation_of(s.width, s.height);
  j["aspect_ratio"] = aspect_of(s.width, s.height);
  if (s.captured_at) j["captured_at"] = *s.captured_at;
  j["sequence"] = jp->sequence;
  j["recommended_usage"] = jp->recommended_usage;
  j["dominant_tone"] = s.dominant_tone;
  j["brightness"] = s.brightness;
  j["is_black_and_white"] = s.black_and_white;
  j["description"] = jp->description;
  j["moment_key"] = jp->moment_key;
  j["subject_focus"] = v.subject_focus;
  return j;
}

// `photo_id` becomes `id`, and keys the picker left out stay out, so an unjudged photo carries
// little more than its id, storage keys and file name.
Json generated_photo_json(const AlbumPhotoSet& set, const AlbumPhoto& p) {
  const Json picker = picker_photo_json(set, p);
  Json j = {{"id", p.file.id}};
  for (const char* key :
       {"storage_key", "export_storage_key", "proof_storage_key", "file_name", "orientation", "aspect_ratio",
        "scene", "emotion_score", "hero", "shot_type", "story_rank", "recommended_usage", "face_count",
        "faces_direction", "dominant_tone", "brightness", "is_black_and_white"})
    if (auto it = picker.find(key); it != picker.end()) j[key] = *it;
  return j;
}

}  // namespace pelgo::service::albums
