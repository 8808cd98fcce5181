/*
 * Answers public requests for a still frame of an uploaded video. The handler checks the time,
 * then the uid, then that the upload is ready, and only then asks VideoThumbnails for the JPEG's
 * path and streams that file.
 */
#include "video/routes.hpp"

#include <cstdio>

#include "core/context.hpp"
#include "core/ids.hpp"
#include "objects/content_types.hpp"
#include "objects/object_store.hpp"
#include "objects/routes.hpp"
#include "objects/video_upload.hpp"
#include "video/thumbnails.hpp"

namespace pelgo::service {

void register_video_delivery_routes(Router& router, Context& ctx,
                                    const std::shared_ptr<VideoUploads>& videos) {
  // One instance serves all requests to this route, so they share its folder of kept frames and
  // its decode slots.
  auto thumbnails = std::make_shared<VideoThumbnails>(ctx.options.data_dir / "videos" / "thumbnails");
  router.get("/{uid}/thumbnails/thumbnail.jpg",
             [videos, thumbnails](Call& call) {
               set_sandbox_headers(call.res);
               const std::string& uid = call.param("uid");
               auto time_ms = parse_thumbnail_time(call.query("time").value_or("0s"));
               if (!time_ms)
                 throw HttpError(400, "'time' must be a number of seconds such as 1s, from 0 to 86400");
               // The uid becomes part of a file name in frame_at, so its form is checked first. A
               // malformed uid gets the same 404 as an unknown one.
               auto video = is_record_id(uid) ? videos->find(uid) : std::nullopt;
               if (!video) throw HttpError(404, "Video not found");
               if (!video->ready) throw HttpError(409, "The video is still uploading");
               std::filesystem::path jpeg;
               try {
                 jpeg = thumbnails->frame_at(uid, videos->file(uid), *time_ms);
               } catch (const VideoError& e) {
                 // Only VideoError becomes a 422; a failure to write the JPEG is a plain
                 // runtime_error and passes this handler by.
                 std::fprintf(stderr, "[video] no thumbnail for %s: %s\n", uid.c_str(), e.what());
                 throw HttpError(422, std::string("The video could not be decoded: ") + e.what(),
                                 "VideoNotDecodable");
               }
               call.res.set_header("Cache-Control", "public, max-age=86400");
               // The third field joins uid and time, so the frames at 1000 and 1500 ms differ in
               // it.
               stream_object(call.req, call.res,
                             {uid, std::filesystem::file_size(jpeg), uid + "-" + std::to_string(*time_ms),
                              "image/jpeg", jpeg});
             },
             {.access = Access::Public});
}

}  // namespace pelgo::service
