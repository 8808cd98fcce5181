/*
 * Serves resumable uploads: POST creates a video row and returns a signed address, HEAD reports
 * how many bytes are stored, and PATCH appends at exactly that offset. HEAD and PATCH are public
 * routes that rely on the signature in the address instead of an account. The stored `received`
 * count is what decides where writing goes on, not the length of the file on disk. A PATCH holds
 * the video's lock from before its offset check until it returns or throws.
 */
#include "objects/tus.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>

#include "core/context.hpp"
#include "objects/storage_errors.hpp"
#include "objects/upload_limits.hpp"

namespace pelgo::service {
namespace {

constexpr const char* kVersion = "1.0.0";

// Yields a number only when the whole value is decimal digits that fit 64 bits. "12x", "-1", an
// empty value and an overflowing one look the same to the caller as a missing header.
std::optional<std::uint64_t> header_number(const httplib::Request& req, const char* name) {
  if (!req.has_header(name)) return std::nullopt;
  std::string v = req.get_header_value(name);
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

void tus_headers(httplib::Response& res) {
  res.set_header("Tus-Resumable", kVersion);
  res.set_header("Cache-Control", "no-store");
}

// Every tus request but OPTIONS names the protocol version.
void require_version(const httplib::Request& req, httplib::Response& res) {
  if (req.get_header_value("Tus-Resumable") != kVersion) {
    res.set_header("Tus-Version", kVersion);
    throw HttpError(412, "Tus-Resumable must be 1.0.0");
  }
}

// A video whose size is still unknown counts as absent here, so callers may dereference `size` on
// the result.
Video existing(VideoUploads& videos, const std::string& uid) {
  auto v = videos.find(uid);
  if (!v || !v->size) throw HttpError(404, "Upload not found");
  return *v;
}

void create(Call& call, VideoUploads& videos) {
  tus_headers(call.res);
  require_version(call.req, call.res);
  auto length = header_number(call.req, "Upload-Length");
  if (!length) throw HttpError(400, "Upload-Length is required");
  std::string uid = storage_errors_as_json([&] { return videos.create(call.principal().user_id, *length); });
  call.res.status = 201;
  call.res.set_header("Location", videos.tus_address(uid));
}

void head(Call& call, VideoUploads& videos) {
  // The handler is registered as a GET route, so a plain GET lands here too and is turned away.
  if (call.req.method != "HEAD") throw HttpError(405, "Method not allowed");
  tus_headers(call.res);
  require_version(call.req, call.res);
  if (!videos.authorise_tus(call, call.param("uid"))) return;
  Video v = existing(videos, call.param("uid"));
  call.res.status = 200;
  call.res.set_header("Upload-Offset", std::to_string(v.received));
  call.res.set_header("Upload-Length", std::to_string(*v.size));
}

void patch(Call& call, VideoUploads& videos) {
  tus_headers(call.res);
  require_version(call.req, call.res);
  const std::string uid = call.param("uid");
  if (!videos.authorise_tus(call, uid)) return;
  Video v = existing(videos, uid);
  if (call.req.get_header_value("Content-Type") != "application/offset+octet-stream")
    throw HttpError(415, "Content-Type must be application/offset+octet-stream");
  auto offset = header_number(call.req, "Upload-Offset");
  if (!offset) throw HttpError(400, "Upload-Offset is required");
  if (!videos.try_lock(uid)) throw HttpError(423, "Another request is writing this upload");
  // Releases the lock on every way out below, the throws included; a uid left locked would answer
  // 423 to all later writers.
  struct Unlock {
    VideoUploads& v;
    std::string uid;
    ~Unlock() { v.unlock(uid); }
  } unlock{videos, uid};
  // Between the first read and the lock another PATCH may have advanced `received`, or the stale
  // sweep may have deleted the row.
  v = existing(videos, uid);  // read again under the lock
  if (*offset != v.received)
    throw HttpError(
        409, "Upload-Offset " + std::to_string(*offset) + " does not match " + std::to_string(v.received));
  const auto length = header_number(call.req, "Content-Length");
  // Refuses an oversized chunk before reading it: with size 1000 and offset 600, a length of 500
  // would end at 1100. Without a length, the check inside the reader does this work.
  if (length && *offset + *length > *v.size) throw HttpError(413, "The chunk goes past Upload-Length");
  storage_errors_as_json([&] {
    // When the chunk's length is unknown, room for the whole rest of the upload is asked for.
    require_free_space(videos.context().options, length.value_or(*v.size - *offset));
    return 0;
  });

  // There is no O_TRUNC, because the bytes of earlier chunks must stay.
  int fd = ::open(videos.file(uid).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open the upload file");
  std::uint64_t at = *offset;
  bool write_failed = false, too_long = false;
  const httplib::ContentReader* reader = call.reader;
  call.reader = nullptr;
  // A request without a reader counts as a complete, empty chunk. For an upload of length 0 such a
  // chunk is what makes it ready, since `record_received` then finds 0 equal to the size.
  bool complete = !reader || (*reader)([&](const char* data, std::size_t n) {
    if (at + n > *v.size) {
      too_long = true;
      return false;
    }
    // pwrite may store less than asked, hence the loop.
    for (std::size_t done = 0; done < n;) {
      ssize_t w = ::pwrite(fd, data + done, n - done, static_cast<off_t>(at + done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        write_failed = true;
        return false;
      }
      done += static_cast<std::size_t>(w);
    }
    // Advances only once the whole piece is written. A piece that failed halfway is not counted,
    // and the next PATCH overwrites it from the same offset.
    at += n;
    return true;
  });
  ::close(fd);
  // Whatever arrived is kept, so an interrupted chunk resumes where it stopped.
  videos.record_received(uid, at);
  // These checks run after the progress is recorded. Both flags also make the reader report
  // failure, so they are tested before `complete`; otherwise a full disk or an oversized chunk
  // would be reported as a body that ended early.
  if (write_failed) throw std::runtime_error("cannot write the upload file");
  if (too_long) throw HttpError(413, "The chunk goes past Upload-Length");
  if (!complete) {
    call.res.set_header("Connection", "close");
    throw HttpError(400, "The request body ended early");
  }
  call.res.status = 204;
  call.res.set_header("Upload-Offset", std::to_string(at));
}

}  // namespace

// Each handler holds its own copy of the shared pointer, which keeps the uploads object alive as
// long as the routes exist.
void register_tus_routes(Router& router, const std::shared_ptr<VideoUploads>& videos) {
  router.add("OPTIONS", "/video/tus",
             [videos](Call& call) {
               tus_headers(call.res);
               call.res.set_header("Tus-Version", kVersion);
               call.res.set_header("Tus-Extension", "creation");
               call.res.set_header("Tus-Max-Size",
                                   std::to_string(videos->context().options.max_object_bytes));
               call.res.status = 204;
             },
             {.access = Access::Public});
  router.post("/video/tus", [videos](Call& call) { create(call, *videos); });
  router.get("/video/tus/{uid}", [videos](Call& call) { head(call, *videos); }, {.access = Access::Public});
  router.patch("/video/tus/{uid}", [videos](Call& call) { patch(call, *videos); },
               {.access = Access::Public, .body = Body::Streamed});
}

}  // namespace pelgo::service
