#pragma once
// The video delivery addresses beside the uploads of objects/video_upload.hpp. The video
// base address is the service's own, so a thumbnail is at the root:
//   GET /{uid}/thumbnails/thumbnail.jpg?time={t}s → JPEG of the frame at t (default 0;
//       past the end the last frame); 400 bad time, 404 unknown video, 409 still uploading,
//       422 a file that cannot be decoded.
// The MP4 itself is "/video/{uid}/downloads/default.mp4", answered with range requests.
#include <memory>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;
class VideoUploads;

void register_video_delivery_routes(Router& router, Context& ctx,
                                    const std::shared_ptr<VideoUploads>& videos);

}  // namespace pelgo::service
