/*
 * Keeps one database row and one file per video and serves the routes that create, fill, describe
 * and download them. `create` inserts a pending row; the bytes then come in through the tus
 * handlers or through `receive_simple_upload`, and `record_received` or `record_complete` marks
 * the row ready. Both ways of writing take the same per-video lock, as does the removal of stale
 * uploads, so no two of them work on one video at once.
 */
#include "objects/video_upload.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "core/context.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "objects/capabilities.hpp"
#include "objects/object_store.hpp"
#include "objects/routes.hpp"
#include "objects/storage_errors.hpp"
#include "objects/tus.hpp"
#include "objects/upload_limits.hpp"
#include "store/database.hpp"

namespace pelgo::service {
using namespace fields;
namespace {

// These stand in the method's place in the signature and are not HTTP methods. As they differ, a
// tus address is refused by the form endpoint and the other way round.
constexpr const char* kTusMethod = "TUS";
constexpr const char* kFormMethod = "VIDEO-FORM";

}  // namespace

VideoUploads::VideoUploads(Context& ctx, std::filesystem::path folder)
    : ctx_(ctx), folder_(std::move(folder)) {
  // The last statement fills `touched_ms` for rows that existed before the column. Left at the
  // default 0, they would look untouched since 1970, and the next `create` would remove the
  // unfinished ones.
  ctx_.db.migrate({"videos",
                   {"CREATE TABLE videos (uid TEXT PRIMARY KEY, owner_id TEXT NOT NULL, size INTEGER, "
                    "received INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL, created_ms INTEGER NOT NULL)",
                    "ALTER TABLE videos ADD COLUMN touched_ms INTEGER NOT NULL DEFAULT 0",
                    "UPDATE videos SET touched_ms = created_ms"}});
  std::filesystem::create_directories(folder_);
}

std::string VideoUploads::create(const std::string& owner_id, std::optional<std::uint64_t> size) {
  // Runs before the space check, so that the room freed by old uploads counts for the new one.
  remove_stale();
  if (size) {
    require_within(*size, ctx_.options.max_object_bytes);
    require_free_space(ctx_.options, *size);
  }
  std::string uid = new_id();
  const std::int64_t now = ctx_.clock.now_ms();
  // The third value stays NULL when no size was given; such a video can be filled by the form
  // upload only.
  std::vector<Value> args{uid, owner_id, nullptr, now, now};
  if (size) args[2] = static_cast<std::int64_t>(*size);
  ctx_.db.exec(
      "INSERT INTO videos (uid, owner_id, size, status, created_ms, touched_ms) "
      "VALUES (?, ?, ?, 'pendingupload', ?, ?)",
      args);
  return uid;
}

// Removes unfinished uploads whose last recorded write, or creation if there was none, is over a
// day old. An upload that gets a chunk every few hours therefore lives on, however old it is.
void VideoUploads::remove_stale() {
  for (const auto& row : ctx_.db.query("SELECT uid FROM videos WHERE status != 'ready' AND touched_ms < ?",
                                       {ctx_.clock.now_ms() - kStaleUploadMs})) {
    const std::string uid = row.text(0);
    // A writer still busy with it keeps it.
    if (!try_lock(uid)) continue;
    ctx_.db.exec("DELETE FROM videos WHERE uid = ?", {uid});
    std::error_code ec;
    // The error code overload does not throw, so a file that cannot be removed does not keep the
    // lock from being released or stop the sweep. An upload that never received a byte has no
    // file, which is no error either.
    std::filesystem::remove(file(uid), ec);
    unlock(uid);
  }
}

std::string VideoUploads::tus_address(const std::string& uid) const {
  return capability_address(ctx_, "/video/tus/" + uid, kTusMethod, uid, kVideoAddressSeconds);
}

std::string VideoUploads::form_address(const std::string& uid) const {
  return capability_address(ctx_, "/video/direct/" + uid, kFormMethod, uid, kVideoAddressSeconds);
}

bool VideoUploads::authorise_tus(Call& call, const std::string& uid) const {
  return authorise_presigned(call, ctx_, kTusMethod, uid);
}

bool VideoUploads::authorise_form(Call& call, const std::string& uid) const {
  return authorise_presigned(call, ctx_, kFormMethod, uid);
}

std::optional<Video> VideoUploads::find(const std::string& uid) {
  auto row = ctx_.db.query_one("SELECT size, received, status FROM videos WHERE uid = ?", {uid});
  if (!row) return std::nullopt;
  Video v{uid, std::nullopt, static_cast<std::uint64_t>(row->integer(1)), row->text(2) == "ready"};
  if (!row->is_null(0)) v.size = static_cast<std::uint64_t>(row->integer(0));
  return v;
}

// `received` is the new total, not the size of the last chunk. With size 1000, a call with 600
// leaves the status alone and a later one with 1000 sets 'ready'. A NULL size equals nothing in
// SQL, so such a row cannot become ready here.
void VideoUploads::record_received(const std::string& uid, std::uint64_t received) {
  ctx_.db.exec(
      "UPDATE videos SET received = ?, touched_ms = ?, "
      "status = CASE WHEN size = ? THEN 'ready' ELSE status END WHERE uid = ?",
      {static_cast<std::int64_t>(received), ctx_.clock.now_ms(), static_cast<std::int64_t>(received), uid});
}

// Replaces any size announced at creation with the size that arrived, so that `size` and
// `received` agree on a ready video.
void VideoUploads::record_complete(const std::string& uid, std::uint64_t size) {
  ctx_.db.exec("UPDATE videos SET size = ?, received = ?, status = 'ready' WHERE uid = ?",
               {static_cast<std::int64_t>(size), static_cast<std::int64_t>(size), uid});
}

// Never waits for a writer: the mutex covers only the change to the set, and a uid already in it
// gives false. The set lives in memory, so the lock holds within this process and ends with it.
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
  if (!videos.authorise_form(call, uid)) return;
  const Options& options = videos.context().options;
  storage_errors_as_json([&] {
    // The declared length covers the whole form, with its boundaries and other fields, so it is
    // somewhat larger than the file itself.
    admit_body(options, call.req, options.max_object_bytes);
    return 0;
  });
  auto video = videos.find(uid);
  if (!video) throw HttpError(404, "Video not found");
  if (video->ready) throw HttpError(409, "Video already uploaded");
  if (!call.reader || !call.req.is_multipart_form_data())
    throw HttpError(400, "Expected a multipart form with a 'file' part");
  if (!videos.try_lock(uid)) throw HttpError(423, "Another upload of this video is running");
  struct Unlock {
    VideoUploads& v;
    std::string uid;
    ~Unlock() { v.unlock(uid); }
  } unlock{videos, uid};

  // The form is written beside the real file, so an upload that fails halfway leaves the video's
  // own file, and any tus bytes in it, untouched.
  const auto temp = videos.file(uid).string() + ".form";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create the video file");
  // Declared after `unlock`, so it is destroyed first: the temporary file is gone before the lock
  // is released. In the other order, a new upload could open the same path and then have its file
  // deleted.
  struct Cleanup {
    int fd;
    std::string path;
    bool kept = false;
    ~Cleanup() {
      if (fd >= 0) ::close(fd);
      if (!kept) ::unlink(path.c_str());
    }
  } cleanup{fd, temp};

  bool in_file = false, seen_file = false, write_failed = false, too_large = false;
  std::uint64_t size = 0;
  const httplib::ContentReader* reader = call.reader;
  call.reader = nullptr;
  bool complete = (*reader)(
      [&](const httplib::MultipartFormData& part) {
        // Only the first part named "file" is stored. `in_file` is worked out anew for each part
        // and must be set before `seen_file`, which would otherwise already rule out the first
        // one.
        in_file = part.name == "file" && !seen_file;
        seen_file = seen_file || in_file;
        return true;
      },
      [&](const char* data, std::size_t n) {
        // Bytes of other parts are read and dropped, as returning false would end the whole
        // upload.
        if (!in_file) return true;
        // Counts the file's real bytes, since the earlier check knew only a declared length, if
        // there was one.
        if (size + n > options.max_object_bytes) {
          too_large = true;
          return false;
        }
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
  // The two flags come before `complete`, which is false in these cases as well and would hide the
  // real cause.
  if (write_failed) throw std::runtime_error("cannot write the video file");
  if (too_large) {
    call.res.set_header("Connection", "close");
    storage_errors_as_json([&] {
      // Reading stopped early, so the real size is unknown. One byte over the ceiling is enough to
      // make `require_within` throw its usual 413.
      require_within(options.max_object_bytes + 1, options.max_object_bytes);
      return 0;
    });
  }
  if (!complete) {
    call.res.set_header("Connection", "close");
    throw HttpError(400, "The request body ended early");
  }
  if (!seen_file) throw HttpError(400, "Expected a multipart form with a 'file' part");
  ::close(cleanup.fd);
  // Keeps the cleanup from closing the descriptor twice; by then another thread may have been
  // given the same number.
  cleanup.fd = -1;
  // The rename stays within one folder and puts the complete file in place in one step. The row is
  // marked ready only afterwards, so a download never finds a ready video without its file.
  std::filesystem::rename(temp, videos.file(uid));
  cleanup.kept = true;
  videos.record_complete(uid, size);
  reply_json(call.res, 200, {{"uid", uid}, {"size", size}});
}

}  // namespace

std::shared_ptr<VideoUploads> register_video_routes(Router& router, Context& ctx) {
  auto videos = std::make_shared<VideoUploads>(ctx, ctx.options.data_dir / "videos");

  router.post("/video/direct-upload", [videos](Call& call) {
    Json body = call.json();
    auto size = optional_integer(body, "size");
    if (size && *size < 0) throw HttpError(400, "'size' must be at least 0");
    std::string uid = storage_errors_as_json([&] {
      return videos->create(
          call.principal().user_id,
          size ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*size)) : std::nullopt);
    });
    // The tus address is given only when the size is known, because the tus handlers answer 404
    // for a video without one.
    reply_json(call.res, 201,
               {{"uid", uid},
                {"tus_url", size ? Json(videos->tus_address(uid)) : Json(nullptr)},
                {"upload_url", videos->form_address(uid)}});
  });
  router.post("/video/direct/{uid}", [videos](Call& call) { receive_simple_upload(call, *videos); },
              {.access = Access::Public, .body = Body::Streamed});
  router.get("/video/{uid}",
             [videos](Call& call) {
               auto v = videos->find(call.param("uid"));
               if (!v) throw HttpError(404, "Video not found");
               reply_json(call.res, 200, video_json(*videos, *v));
             },
             {.access = Access::Public});
  router.get("/video/{uid}/downloads/default.mp4",
             [videos](Call& call) {
               auto v = videos->find(call.param("uid"));
               // A ready video has a size: `record_received` sets the status only where size
               // equals the count, and `record_complete` writes both. That is why `size` can be
               // dereferenced below.
               if (!v || !v->ready) throw HttpError(404, "Video not found");
               ObjectInfo info{v->uid, *v->size, v->uid, "video/mp4", videos->file(v->uid)};
               stream_object(call.req, call.res, info);
             },
             {.access = Access::Public});
  register_tus_routes(router, videos);
  return videos;
}

}  // namespace pelgo::service
