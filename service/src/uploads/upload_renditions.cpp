// POST /uploads/renditions/presign and /complete: addresses for a photo's pre-made web
// renditions ("<key>.r-<name>.jpg"), then `renditions_version` 1 on its gallery records.
#include "uploads/upload_routes.hpp"
#include "core/context.hpp"
#include "media/export_routines.hpp"
#include "objects/object_store.hpp"

namespace pelgo::service {
namespace {

constexpr std::size_t kRenditionBatch = 200;

// The storage keys of the body, each a photo the caller uploaded into a gallery.
std::vector<GalleryFileRecord> photos_named(Call& call, UploadServices& up) {
  Json body = call.json();
  if (!body.contains("storage_keys") || !body["storage_keys"].is_array() || body["storage_keys"].empty() ||
      body["storage_keys"].size() > kRenditionBatch)
    throw HttpError(400,
                    "'storage_keys' must be a list of 1 to " + std::to_string(kRenditionBatch) + " keys");
  std::vector<GalleryFileRecord> out;
  for (const Json& k : body["storage_keys"]) {
    if (!k.is_string()) throw HttpError(400, "'storage_keys' must be a list of storage keys");
    const std::string key = k.get<std::string>();
    auto record = up.ctx.galleries.file_by_storage_key(key);
    // Only the uploader's own files: a key it cannot have handed out is as good as unknown.
    bool own = false;
    if (record && record->storage_key == key && record->media_type == "image") {
      auto uploaded = up.ctx.db.query_one(
          "SELECT 1 FROM upload_files f JOIN upload_sessions s ON s.id = f.session_id "
          "WHERE f.key = ? AND s.uploader_id = ? AND s.gallery_id = ?",
          {key, call.principal().user_id, record->gallery_id});
      own = uploaded.has_value();
    }
    if (!own) throw HttpError(404, "No uploaded photo has the storage key '" + key + "'");
    out.push_back(*record);
  }
  return out;
}

void presign(Call& call, UploadServices& up) {
  Json files = Json::array();
  for (const auto& photo : photos_named(call, up)) {
    Json renditions = Json::array();
    for (const auto& row : media::kRenditions) {
      auto address = up.put_address(photo.storage_key + ".r-" + row.name + ".jpg");
      renditions.push_back(
          {{"name", row.name}, {"presigned_url", address.url}, {"expires_at", address.expires_at}});
    }
    files.push_back({{"storage_key", photo.storage_key}, {"renditions", renditions}});
  }
  reply_json(call.res, 200, {{"files", files}});
}

void complete(Call& call, UploadServices& up) {
  Json done = Json::array();
  for (auto photo : photos_named(call, up)) {
    photo.renditions_version = 1;
    up.ctx.galleries.put_file(photo);
    done.push_back(photo.storage_key);
  }
  reply_json(call.res, 200, {{"storage_keys", done}});
}

}  // namespace

void register_rendition_routes(Router& router, const std::shared_ptr<UploadServices>& up) {
  router.post("/uploads/renditions/presign", [up](Call& call) { presign(call, *up); });
  router.post("/uploads/renditions/complete", [up](Call& call) { complete(call, *up); });
}

}  // namespace pelgo::service
