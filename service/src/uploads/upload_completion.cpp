// POST /uploads/complete: the finished files join the gallery with their metadata records.
#include <map>
#include <set>
#include <type_traits>

#include "messages/notifications.hpp"
#include "uploads/upload_routes.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "objects/object_store.hpp"
#include "objects/video_upload.hpp"

namespace pelgo::service {
using namespace fields;
namespace {

// Reads one optional metadata field. A value of the wrong type or out of range counts as absent
// instead of raising an error, so poor metadata does not stop a finished file from being recorded.
// Strings may hold 1 to 1024 bytes, integers 1 to 1000000: a width of 0 or "800" gives nothing.
template <class T>
std::optional<T> metadata_value(const Json& m, const char* key) {
  if (!m.is_object() || !m.contains(key)) return std::nullopt;
  const Json& v = m[key];
  if constexpr (std::is_same_v<T, std::string>) {
    if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>().size() <= 1024)
      return v.get<std::string>();
  } else {
    if (v.is_number_integer() && v.get<std::int64_t>() > 0 && v.get<std::int64_t>() <= 1'000'000)
      return v.get<std::int64_t>();
  }
  return std::nullopt;
}

// Builds the gallery record for one finished file. It starts from the record already held under
// that name, if there is one, so fields not assigned here keep their earlier values.
GalleryFileRecord record_of(UploadServices& up, const UploadSession& s, const FinishedFile& ff,
                            const GalleryFileRecord* before) {
  GalleryFileRecord r;
  if (before) r = *before;
  r.gallery_id = s.gallery_id;
  r.kind = file_kind_of(s.type);
  r.file_name = ff.file.name;
  r.storage_key = ff.file.key;
  r.size = static_cast<std::int64_t>(ff.file.size);
  if (ff.file.video) {
    r.media_type = "video";
    r.stream_uid = ff.file.key;
    auto video = up.videos->find(ff.file.key);
    // Anything but a video known to be ready is stored as pending.
    r.stream_status = video && video->ready ? "ready" : "pendingupload";
  } else {
    r.media_type = "image";
  }
  // Renditions made for these very bytes stay valid.
  if (!before || before->storage_key != r.storage_key || before->size != r.size) r.renditions_version = 0;
  // Only usable metadata overwrites a field. Sending a file again without a width keeps the width
  // of the earlier record.
  if (auto w = metadata_value<std::int64_t>(ff.metadata, "width")) r.width = w;
  if (auto h = metadata_value<std::int64_t>(ff.metadata, "height")) r.height = h;
  if (auto at = metadata_value<std::string>(ff.metadata, "captured_at")) r.captured_at = at;
  // The proof key comes from the request, so it is taken only when it was handed out to the same
  // uploader for this gallery and type. Otherwise the earlier proof key stays.
  if (auto proof = metadata_value<std::string>(ff.metadata, "proof_storage_key");
      proof && up.sessions.file(s, *proof))
    r.proof_storage_key = proof;
  return r;
}

// Sorts the listed keys into recorded, unknown (not handed out for this session's uploader,
// gallery and type) and missing (handed out but not stored). Unknown and missing keys are reported
// in a 200 answer, while a malformed body answers 400 before any record is written.
void complete(Call& call, UploadServices& up) {
  Json body = call.json();
  UploadSession s = up.sessions.find(call.principal().user_id, required_string(body, "upload_id"));
  if (!body.contains("completed_files") || !body["completed_files"].is_array())
    throw HttpError(400, "'completed_files' must be a list of storage keys");
  std::map<std::string, Json> metadata;
  // Gathered in full before the files are walked, since a preview may be listed ahead of the file
  // it belongs to.
  std::set<std::string> proofs;
  if (body.contains("file_metadata")) {
    if (!body["file_metadata"].is_array()) throw HttpError(400, "'file_metadata' must be a list");
    for (const Json& m : body["file_metadata"]) {
      if (!m.is_object()) throw HttpError(400, "every 'file_metadata' entry needs 'storage_key'");
      metadata[required_string(m, "storage_key")] = m;
      if (auto proof = metadata_value<std::string>(m, "proof_storage_key")) proofs.insert(*proof);
    }
  }
  std::vector<FinishedFile> finished;
  Json unknown = Json::array(), missing = Json::array();
  for (const Json& k : body["completed_files"]) {
    if (!k.is_string()) throw HttpError(400, "'completed_files' must be a list of storage keys");
    const std::string key = k.get<std::string>();
    if (proofs.contains(key)) continue;  // a RAW file's preview rides on its file's record
    auto file = up.sessions.file(s, key);
    if (!file) {
      unknown.push_back(key);
      continue;
    }
    // A video is looked up by its uid among the video uploads, any other file by its key in the
    // object store.
    const bool stored = file->video ? up.videos->find(key).has_value() : up.ctx.objects.stat(key).has_value();
    if (!stored) {
      missing.push_back(key);
      continue;
    }
    // The stored size replaces the one announced earlier: a photo announced as 1000 bytes but
    // stored with 1200 is recorded with 1200.
    if (!file->video) file->size = up.ctx.objects.stat(key)->size;
    auto m = metadata.find(key);
    // Null metadata makes every metadata_value lookup in record_of come back empty.
    finished.push_back({*file, m == metadata.end() ? Json(nullptr) : m->second});
  }
  const int added = record_in_gallery(up, s, finished);
  reply_json(call.res, 200,
             {{"upload_id", s.id},
              {"event_id", s.gallery_id},
              {"recorded", finished.size()},
              {"added", added},
              {"unknown_files", unknown},
              {"missing_files", missing}});
}

}  // namespace

int record_in_gallery(UploadServices& up, const UploadSession& s, const std::vector<FinishedFile>& files) {
  if (files.empty()) return 0;
  std::map<std::string, GalleryFileRecord> held;
  // Names are matched exactly, including case. Should two records share a name, emplace keeps the
  // first.
  for (auto& f : up.ctx.galleries.files(s.gallery_id, file_kind_of(s.type))) held.emplace(f.file_name, f);
  int added = 0;
  // All records go in under one transaction. The notification waits until it has returned, so an
  // exception in here means the studio is not told of new files.
  up.ctx.db.transaction([&] {
    for (const FinishedFile& ff : files) {
      auto it = held.find(ff.file.name);
      const GalleryFileRecord* before = it == held.end() ? nullptr : &it->second;
      if (!before) ++added;
      up.ctx.galleries.put_file(record_of(up, s, ff, before));
    }
  });
  if (added > 0) {
    auto gallery = up.ctx.galleries.gallery(s.gallery_id);
    const std::string title = gallery ? gallery->title : "your gallery";
    up.ctx.notifications.raise(
        s.owner_id,
        {{"type", "upload_complete"},
         {"title", std::to_string(added) + (added == 1 ? " file" : " files") + " added to " + title},
         {"bookingId", s.booking_id},
         {"eventId", s.gallery_id},
         {"entityType", "event"},
         {"entityId", s.gallery_id},
         {"meta", {{"upload_type", upload_type_name(s.type)}, {"count", added}}}});
  }
  return added;
}

// The handler holds its own shared_ptr, which keeps the services alive as long as the route
// exists.
void register_completion_routes(Router& router, const std::shared_ptr<UploadServices>& up) {
  router.post("/uploads/complete", [up](Call& call) { complete(call, *up); });
}

}  // namespace pelgo::service
