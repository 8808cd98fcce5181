#pragma once
// The upload rows of the studio service, over the storage pieces in objects/:
//   POST /uploads/presign              presigned PUT addresses in runs, one session id across runs
//   POST /uploads/presign/refresh      a fresh address for one file
//   POST /uploads/files/check          which handed-out keys hold their whole object
//   POST /uploads/multipart/initiate | part-url | complete | abort
//   POST /uploads/video/direct-upload  a tus address at or above the tus threshold, else a form address
//   POST /uploads/renditions/presign | complete
//   POST /uploads/complete             the files join the gallery; the studio is notified
// Every row needs a bearer token; a gallery the caller cannot see answers 404, a team
// member without the upload permission 403.
#include <memory>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class MultipartUploads;
class VideoUploads;
struct UploadSettings;

// Answers the settings, which test control may change.
std::shared_ptr<UploadSettings> register_upload_routes(Router& router, Context& ctx,
                                                       std::shared_ptr<MultipartUploads> multipart,
                                                       std::shared_ptr<VideoUploads> videos);

}  // namespace pelgo::service
