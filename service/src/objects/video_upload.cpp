#include "objects/video_upload.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "objects/object_store.hpp"
#include "objects/routes.hpp"
#include "objects/tus.hpp"
#include "store/database.hpp"

namespace pelgo::service {
using namespace fields;

VideoUploads::VideoUploads(Context& ctx, std::filesystem::path folder) : ctx_(ctx), folder_(std::move(folder)) {
  ctx_.db.migrate({"videos",
                   {"CREATE TABLE videos (uid TEXT PRIMARY KEY, owner_id TEXT NOT NULL, size INTEGER, "
                    "received INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL, created_ms INTEGER NOT NULL)"}});
  std::filesystem::create_directories(folder_);
}

std::string VideoUploads::create(const std::string& owner_id, std::optional<std::uint64_t> size) {
  std::string uid = new_id();
  std::vector<Value> args{uid, owner_id, nullptr, ctx_.clock.now_ms()};
  if (size) args[2] = static_cast<std::int64_t>(*size);
  ctx_.db.exec("INSERT INTO videos (uid, owner_id, size, status, created_ms) VALUES (?, ?, ?, 'pendingupload', ?)", args);
  return uid;
}

std::optional<Video> VideoUploads::find(const std::string& uid) {
  auto row = ctx_.db.query_one("SELECT size, received, status FROM videos WHERE uid = ?", {uid});
  if (!row) return std::nullopt;
  Video v{uid, std::nullopt, static_cast<std::uint64_t>(row->integer(1)), row->text(2) == "ready"};
  if (!row->is_null(0)) v.size = static_cast<std::uint64_t>(row->integer(0));
  return v;
}

void VideoUploads::record_received(const std::string& uid, std::uint64_t received) {
  ctx_.db.exec("UPDATE videos SET received = ?, status = CASE WHEN size = ? THEN 'ready' ELSE status END WHERE uid = ?",
               {static_cast<std::int64_t>(received), static_cast<std::int64_t>(received), uid});
}

void VideoUploads::record_complete(const std::string& uid, std::uint64_t size) {
  ctx_.db.exec("UPDATE videos SET size = ?, received = ?, status = 'ready' WHERE uid = ?",
               {static_cast<std::int64_t>(size), static_cast<std::int64_t>(size), uid});
}

bool VideoUploads::try_lock(const std::string& uid) {
  std::lock_guard lock(busy_mutex_);
  return busy_.insert(uid).second;
}

void VideoUploads::unlock(const std::string& uid) {
  std::lock_guard lock(busy_mutex_);
  busy_.erase(uid);
}

std::string VideoUploads::mp4_url(const std::string& uid) const {
  return ctx_.base_url() + "/video/" + uid + "/downloads/default.mp4";
}

namespace {

Json video_json(VideoUploads& videos, const Video& v) {
  return {{"uid", v.uid},
          {"status", v.ready ? "ready" : "pendingupload"},
          {"size", v.size ? Json(*v.size) : Json(nullptr)},
          {"mp4_url", v.ready ? Json(videos.mp4_url(v.uid)) : Json(nullptr)}};
}

// Receives the form's "file" part straight into the video's file.
void receive_simple_upload(Call& call, VideoUploads& videos) {
  const std::string uid = call.param("uid");
  auto video = videos.find(uid);
  if (!video) throw HttpError(404, "Video not found");
  if (video->ready) throw HttpError(409, "Video already uploaded");
  if (!call.reader || !call.req.is_multipart_form_data()) throw HttpError(400, "Expected a multipart form with a 'file' part");
  if (!videos.try_lock(uid)) throw HttpError(423, "Another upload of this video is running");
  struct Unlock {
    VideoUploads& v;
    std::string uid;
    ~Unlock() { v.unlock(uid); }
  } unlock{videos, uid};

  const auto temp = videos.file(uid).string() + ".form";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create the video file");
  struct Cleanup {
    int fd;
    std::string path;
    bool kept = false;
    ~Cleanup() {
      if (fd >= 0) ::close(fd);
      if (!kept) ::unlink(path.c_str());
    }
  } cleanup{fd, temp};

  bool in_file = false, seen_file = false, write_failed = false;
  std::uint64_t size = 0;
  const httplib::ContentReader* reader = call.reader;
  call.reader = nullptr;
  bool complete = (*reader)(
      [&](const httplib::MultipartFormData& part) {
        in_file = part.name == "file" && !seen_file;
        seen_file = seen_file || in_file;
        return true;
      },
      [&](const char* data, std::size_t n) {
        if (!in_file) return true;
        for (std::size_t done = 0; done < n;) {
          ssize_t w = ::write(fd, data + done, n - done);
          if (w < 0 && errno == EINTR) continue;
          if (w <= 0) {
            write_failed = true;
            return false;
          }
          done += static_cast<std::size_t>(w);
        }
        size += n;
        return true;
      });
  if (write_failed) throw std::runtime_error("cannot write the video file");
  if (!complete) {
    call.res.set_header("Connection", "close");
    throw HttpError(400, "The request body ended early");
  }
  if (!seen_file) throw HttpError(400, "Expected a multipart form with a 'file' part");
  ::close(cleanup.fd);
  cleanup.fd = -1;
  std::filesystem::rename(temp, videos.file(uid));
  cleanup.kept = true;
  videos.record_complete(uid, size);
  reply_json(call.res, 200, {{"uid", uid}, {"size", size}});
}

}  // namespace

void register_video_routes(Router& router, Context& ctx) {
  auto videos = std::make_shared<VideoUploads>(ctx, ctx.options.data_dir / "videos");

  router.post("/video/direct-upload", [videos](Call& call) {
    Json body = call.json();
    auto size = optional_integer(body, "size");
    if (size && *size < 0) throw HttpError(400, "'size' must be at least 0");
    std::string uid = videos->create(call.principal().user_id,
                                     size ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*size)) : std::nullopt);
    std::string base = videos->context().base_url();
    reply_json(call.res, 201, {{"uid", uid},
                               {"tus_url", size ? Json(base + "/video/tus/" + uid) : Json(nullptr)},
                               {"upload_url", base + "/video/direct/" + uid}});
  });
  router.post("/video/direct/{uid}", [videos](Call& call) { receive_simple_upload(call, *videos); },
              {.access = Access::Public, .body = Body::Streamed});
  router.get("/video/{uid}", [videos](Call& call) {
    auto v = videos->find(call.param("uid"));
    if (!v) throw HttpError(404, "Video not found");
    reply_json(call.res, 200, video_json(*videos, *v));
  }, {.access = Access::Public});
  router.get("/video/{uid}/downloads/default.mp4", [videos](Call& call) {
    auto v = videos->find(call.param("uid"));
    if (!v || !v->ready) throw HttpError(404, "Video not found");
    ObjectInfo info{v->uid, *v->size, v->uid, "video/mp4", videos->file(v->uid)};
    stream_object(call.res, info);
  }, {.access = Access::Public});
  register_tus_routes(router, videos);
}

}  // namespace pelgo::service
