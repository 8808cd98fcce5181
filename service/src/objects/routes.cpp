/*
 * Serves PUT and GET on stored objects to whoever holds a signed address. Both handlers pass
 * `authorised` first; a PUT then streams its body through `receive_object` into an upload that is
 * committed only after the last check, while a GET looks the object up and hands it to
 * `stream_object`. On the PUT path refusals travel as StorageError and become XML in `put_object`,
 * whereas `stream_object` throws other exceptions and leaves them to its caller.
 */
#include "objects/routes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "core/context.hpp"
#include "objects/content_types.hpp"
#include "objects/presigned.hpp"
#include "objects/storage_errors.hpp"
#include "objects/upload_limits.hpp"

namespace pelgo::service {
namespace {

// Checks the address; answers the error and returns false when it does not allow `method`.
bool authorised(Call& call, Context& ctx, const std::string& method, const std::string& key) {
  // Set before the checks, so refusals carry these headers too.
  set_sandbox_headers(call.res);
  if (!is_valid_key(key)) {
    reply_storage_error(call.res, {400, "InvalidArgument", "The storage key is not valid"});
    return false;
  }
  return authorise_presigned(call, ctx, method, key);
}

ObjectInfo receive_object(Call& call, Context& ctx, const std::string& key) {
  const std::uint64_t max = ctx.options.max_object_bytes;
  // A body without a declared length is admitted as 0 bytes, which is why the callback below
  // counts what really arrives.
  admit_body(ctx.options, call.req, max);
  // An address signed for a key under an account's prefix speaks for that account.
  auto upload = ctx.objects.begin_upload(key, owner_of_key(key));
  bool write_failed = false, too_large = false;
  const httplib::ContentReader* reader = call.reader;
  call.reader = nullptr;
  // Without a reader the body counts as complete and an empty object is stored.
  bool complete = !reader || (*reader)([&](const char* data, std::size_t n) {
    // Tested before writing, so the piece that would cross the limit never reaches the disk.
    if (upload->size() + n > max) {
      too_large = true;
      return false;
    }
    if (upload->write(data, n)) return true;
    write_failed = true;
    return false;
  });
  // A callback that returns false also makes the reader return false, so both flags are examined
  // before `complete`; otherwise the 400 would hide the real cause.
  if (write_failed) {
    std::fprintf(stderr, "[storage] cannot write an object body to disk\n");
    throw StorageError(500, "InternalError", "The object could not be stored");
  }
  // One byte over the limit stands in for the unknown full size and makes `require_within` throw
  // its 413.
  if (too_large) require_within(max + 1, max);
  if (!complete) throw StorageError(400, "IncompleteBody", "The request body ended early");
  return upload->commit(call.req.get_header_value("Content-Type"));
}

void put_object(Call& call, Context& ctx) {
  const std::string& key = call.param("key");
  if (!authorised(call, ctx, "PUT", key)) return;
  try {
    ObjectInfo info = receive_object(call, ctx, key);
    call.res.status = 200;
    call.res.set_header("ETag", "\"" + info.etag + "\"");
  } catch (const StorageError& e) {
    // The rest of a refused body is not read; the connection cannot be reused.
    call.reader = nullptr;
    call.res.set_header("Connection", "close");
    reply_storage_error(call.res, e);
  }
}

void get_object(Call& call, Context& ctx) {
  const std::string& key = call.param("key");
  if (!authorised(call, ctx, "GET", key)) return;
  auto info = ctx.objects.stat(key);
  if (!info) return reply_storage_error(call.res, {404, "NoSuchKey", "The specified key does not exist"});
  stream_object(call.req, call.res, *info);
}

// Owns one descriptor. Copying is deleted because two handles would close the same number twice.
struct FileHandle {
  explicit FileHandle(int fd) : fd(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { ::close(fd); }
  int fd;
};

// httplib parses "bytes=a-b" into (a, b) with -1 for an open end; "-n" is the last n bytes.
bool satisfiable(const httplib::Ranges& ranges, std::uint64_t size) {
  // One bad range refuses the whole set. For 1000 bytes, "1000-" fails because it starts past the
  // last byte, and "-0" fails because it asks for nothing; "0-5000" passes, since only the start
  // must lie inside.
  for (const auto& [first, last] : ranges) {
    if (first < 0 ? last <= 0 : (static_cast<std::uint64_t>(first) >= size || (last >= 0 && last < first)))
      return false;
  }
  return true;
}

}  // namespace

void stream_object(const httplib::Request& req, httplib::Response& res, const ObjectInfo& info) {
  if (!req.ranges.empty() && !satisfiable(req.ranges, info.size)) {
    res.set_header("Content-Range", "bytes */" + std::to_string(info.size));
    throw HttpError(416, "The requested range is not within the object");
  }
  int fd = ::open(info.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open the object " + info.key);
  // The provider below runs after this function has returned, so it shares ownership of the
  // descriptor. An open descriptor also keeps reading the same file if another is renamed over its
  // path meanwhile.
  auto file = std::make_shared<FileHandle>(fd);
  // Left unset for a ranged request: the server then answers 206 with the asked bytes.
  if (req.ranges.empty()) res.status = 200;
  set_sandbox_headers(res);
  const std::string type = answer_type(res, info.content_type);
  res.set_header("ETag", "\"" + info.etag + "\"");
  res.set_header("Accept-Ranges", "bytes");
  res.set_content_provider(static_cast<std::size_t>(info.size), type,
                           [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             char buf[64 * 1024];
                             std::size_t want = std::min(length, sizeof buf);
                             // Each call sends at most 64 KiB and the server asks again for the
                             // rest: 100000 bytes go out as 65536 and 34464. End of file before
                             // the promised size gives n = 0, which returns false and aborts the
                             // response.
                             ssize_t n = ::pread(file->fd, buf, want, static_cast<off_t>(offset));
                             return n > 0 && sink.write(buf, static_cast<std::size_t>(n));
                           });
}

void register_object_routes(Router& router, Context& ctx) {
  // Public because the signature in the query is the credential; the handlers check it themselves.
  router.put("/storage/{key*}", [&ctx](Call& call) { put_object(call, ctx); },
             {.access = Access::Public, .body = Body::Streamed});
  router.get("/storage/{key*}", [&ctx](Call& call) { get_object(call, ctx); }, {.access = Access::Public});
}

}  // namespace pelgo::service
