#pragma once
// The tus 1.0.0 endpoint of the video service (core protocol and the creation extension):
//   OPTIONS /video/tus           → Tus-Version, Tus-Extension, Tus-Max-Size (the object ceiling)
//   POST    /video/tus           Upload-Length (bearer) → 201, Location (a signed address)
//   HEAD    /video/tus/{uid}?…   → Upload-Offset, Upload-Length
//   PATCH   /video/tus/{uid}?…   Upload-Offset, application/offset+octet-stream → 204, Upload-Offset
// A PATCH whose offset is not the stored one answers 409; the bytes of an interrupted PATCH
// stay, so a client resumes from the offset HEAD reports.
#include <memory>

#include "http/router.hpp"
#include "objects/video_upload.hpp"

namespace pelgo::service {

void register_tus_routes(Router& router, const std::shared_ptr<VideoUploads>& videos);

}  // namespace pelgo::service
