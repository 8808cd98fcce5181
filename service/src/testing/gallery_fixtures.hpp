#pragma once
// Test control (only with --test-control): files put into a gallery the way a finished
// upload leaves them, so site and interface tests need not run the upload flow.
//   POST /__test/gallery-files {galleryId, kind?: proof|edited|extra, photos?: n,
//        files?: [{file_name, storage_key?, media_type?, stream_uid?, poster_storage_key?,
//        cover_start_seconds?, renditions_version?}], status?}
//   → {files: [{id, file_name, storage_key}]}
// `photos` generates that many JPEG photos, stored under the studio's prefix.
#include "http/router.hpp"

namespace pelgo::service {

struct Context;
void register_gallery_fixture_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
