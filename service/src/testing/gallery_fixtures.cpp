/*
 * Fills a gallery with files for tests, in one request. Generated photos and listed files are
 * first gathered as records in one list; a second loop then gives them their gallery, kind and
 * position and saves them. The optional gallery status is set last, after the files are in place.
 */
#include "testing/gallery_fixtures.hpp"

#include <cstdio>

#include "galleries/galleries_store.hpp"
#include "core/context.hpp"
#include "demo/sample_photo.hpp"
#include "http/json_fields.hpp"
#include "objects/object_store.hpp"

namespace pelgo::service {
using namespace fields;

void register_gallery_fixture_routes(Router& router, Context& ctx) {
  router.post(
      "/__test/gallery-files",
      [&ctx](Call& call) {
        Json body = call.json();
        const std::string gallery_id = required_string(body, "galleryId");
        auto gallery = ctx.galleries.gallery(gallery_id);
        if (!gallery) throw HttpError(404, "No such gallery");
        const std::string owner = ctx.galleries.booking(gallery->booking_id)->owner_id;
        const std::string kind = optional_string(body, "kind").value_or("proof");
        if (kind != "proof" && kind != "edited" && kind != "extra")
          throw HttpError(400, "'kind' must be proof, edited or extra");
        const FileKind file_kind = kind == "edited"  ? FileKind::Edited
                                   : kind == "extra" ? FileKind::Extra
                                                     : FileKind::Proof;
        // Files of this kind already present shift both names and positions, so repeated calls
        // continue the series. With 3 proofs in the gallery, the next photo is IMG_0004.jpg at
        // position 3.
        const auto existing = static_cast<std::int64_t>(ctx.galleries.files(gallery_id, file_kind).size());

        std::vector<GalleryFileRecord> records;
        const std::int64_t photos = optional_integer(body, "photos").value_or(0);
        if (photos < 0 || photos > 500) throw HttpError(400, "'photos' must be from 0 to 500");
        for (std::int64_t i = 0; i < photos; ++i) {
          char name[32];
          // Edited and extra photos share the FINAL prefix; the kind in the storage key keeps them
          // apart.
          std::snprintf(name, sizeof name, "%s_%04lld.jpg", kind == "proof" ? "IMG" : "FINAL",
                        static_cast<long long>(existing) + i + 1);
          GalleryFileRecord f;
          f.file_name = name;
          f.storage_key = account_key(owner, "galleries/" + gallery_id + "/" + kind + "/" + name);
          // The last argument follows the photo's number, so it differs from photo to photo within
          // the series.
          const std::string jpeg = sample_photo_jpeg(1200, 800, static_cast<std::uint32_t>(existing + i + 1));
          ctx.objects.put(f.storage_key, jpeg, "image/jpeg", owner);
          f.size = static_cast<std::int64_t>(jpeg.size());
          f.width = 1200;
          f.height = 800;
          records.push_back(std::move(f));
        }
        if (auto it = body.find("files"); it != body.end()) {
          if (!it->is_array()) throw HttpError(400, "'files' must be a list");
          for (const Json& item : *it) {
            GalleryFileRecord f;
            // A listed file gets a record only: nothing is stored under its key here, unlike the
            // generated photos above.
            f.file_name = required_string(item, "file_name");
            f.storage_key = optional_string(item, "storage_key")
                                .value_or(account_key(owner, "galleries/" + gallery_id + "/" + f.file_name));
            // The default key is checked too, since it contains the caller's file name.
            if (!is_valid_key(f.storage_key))
              throw HttpError(400, "'storage_key' is not a valid storage key");
            f.media_type = optional_string(item, "media_type").value_or("image");
            f.stream_uid = optional_string(item, "stream_uid");
            f.poster_storage_key = optional_string(item, "poster_storage_key");
            f.renditions_version = optional_integer(item, "renditions_version").value_or(0);
            // A value that is not a number is skipped, not refused.
            if (auto t = item.find("cover_start_seconds"); t != item.end() && t->is_number())
              f.cover_start_seconds = t->get<double>();
            records.push_back(std::move(f));
          }
        }
        Json out = Json::array();
        // Photos come before listed files: with 3 existing files, 2 photos and 1 listed file get
        // positions 3, 4 and 5.
        std::int64_t position = existing;
        for (auto& f : records) {
          f.gallery_id = gallery_id;
          f.kind = file_kind;
          f.position = position++;
          const std::string id = ctx.galleries.put_file(f);
          out.push_back({{"id", id}, {"file_name", f.file_name}, {"storage_key", f.storage_key}});
        }
        // Without "status" the gallery keeps the one it has.
        if (auto status = optional_string(body, "status")) {
          if (*status != "new" && *status != "pending" && *status != "ready" && *status != "edited" &&
              *status != "delivered")
            throw HttpError(400, "'status' is not a gallery status");
          ctx.galleries.set_status(gallery_id, *status);
        }
        reply_json(call.res, 201, {{"files", out}});
      },
      {.access = Access::Public});
}

}  // namespace pelgo::service
