#include "objects/routes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "core/context.hpp"
#include "objects/presigned.hpp"
#include "objects/storage_errors.hpp"

namespace pelgo::service {
namespace {

void reply_xml_error(httplib::Response& res, int status, const std::string& code, const std::string& message) {
  reply_storage_error(res, {status, code, message});
}

// Checks the address; answers the error and returns false when it does not allow `method`.
bool authorised(Call& call, Context& ctx, const std::string& method, const std::string& key) {
  if (!is_valid_key(key)) {
    reply_xml_error(call.res, 400, "InvalidArgument", "The storage key is not valid");
    return false;
  }
  return authorise_presigned(call, ctx, method, key);
}

void put_object(Call& call, Context& ctx) {
  const std::string& key = call.param("key");
  if (!authorised(call, ctx, "PUT", key)) return;
  auto upload = ctx.objects.begin_upload(key);
  bool write_failed = false;
  bool complete = !call.reader || (*call.reader)([&](const char* data, std::size_t n) {
    if (upload->write(data, n)) return true;
    write_failed = true;
    return false;
  });
  call.reader = nullptr;
  if (write_failed) {
    std::fprintf(stderr, "[storage] cannot write an object body to disk\n");
    call.res.set_header("Connection", "close");
    return reply_xml_error(call.res, 500, "InternalError", "The object could not be stored");
  }
  if (!complete) {
    call.res.set_header("Connection", "close");
    return reply_xml_error(call.res, 400, "IncompleteBody", "The request body ended early");
  }
  std::string type = call.req.get_header_value("Content-Type");
  auto info = upload->commit(type.empty() ? content_type_for_key(key) : type);
  call.res.status = 200;
  call.res.set_header("ETag", "\"" + info.etag + "\"");
}

void get_object(Call& call, Context& ctx) {
  const std::string& key = call.param("key");
  if (!authorised(call, ctx, "GET", key)) return;
  auto info = ctx.objects.stat(key);
  if (!info) return reply_xml_error(call.res, 404, "NoSuchKey", "The specified key does not exist");
  stream_object(call.res, *info);
}

struct FileHandle {
  explicit FileHandle(int fd) : fd(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { ::close(fd); }
  int fd;
};

}  // namespace

void stream_object(httplib::Response& res, const ObjectInfo& info) {
  int fd = ::open(info.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open the object " + info.key);
  auto file = std::make_shared<FileHandle>(fd);
  res.status = 200;
  res.set_header("ETag", "\"" + info.etag + "\"");
  res.set_header("Accept-Ranges", "bytes");
  res.set_content_provider(static_cast<std::size_t>(info.size), info.content_type,
                           [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             char buf[64 * 1024];
                             std::size_t want = std::min(length, sizeof buf);
                             ssize_t n = ::pread(file->fd, buf, want, static_cast<off_t>(offset));
                             return n > 0 && sink.write(buf, static_cast<std::size_t>(n));
                           });
}

void register_object_routes(Router& router, Context& ctx) {
  router.put("/storage/{key*}", [&ctx](Call& call) { put_object(call, ctx); },
             {.access = Access::Public, .body = Body::Streamed});
  router.get("/storage/{key*}", [&ctx](Call& call) { get_object(call, ctx); }, {.access = Access::Public});
}

}  // namespace pelgo::service
