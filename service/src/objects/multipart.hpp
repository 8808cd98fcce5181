#pragma once
// Multipart uploads of large objects: a session per object, parts sent to presigned part
// addresses, and a completion that checks every part's ETag before it assembles the object.
//
//   POST /multipart/initiate            {key, contentType?}            → {upload_id, key}
//   POST /multipart/{id}/part-url       {partNumber, expiresIn?}       → {url, part_number}
//   PUT  /multipart-parts/{id}/{n}?X-Pelgo-Expires=…&X-Pelgo-Signature=…  (the part address)
//   POST /multipart/{id}/complete       {parts: [{partNumber, etag}]}  → {key, size, etag}
//   POST /multipart/{id}/abort                                        → {aborted: true}
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "http/router.hpp"
#include "objects/object_store.hpp"

namespace pelgo::service {

struct Context;

struct CompletedPart {
  int part_number = 0;
  std::string etag;  // quoted or not
};

class MultipartUploads {
 public:
  MultipartUploads(Context& ctx, std::filesystem::path folder);

  std::string initiate(const std::string& key, const std::string& content_type);
  // The absolute part address, valid for `ttl_seconds`.
  std::string part_address(const std::string& upload_id, int part_number, std::int64_t ttl_seconds);
  // Stores the body of one part (replacing an earlier one) and returns its ETag.
  std::string receive_part(const std::string& upload_id, int part_number, const httplib::ContentReader* reader);
  ObjectInfo complete(const std::string& upload_id, const std::vector<CompletedPart>& parts);
  void abort(const std::string& upload_id);

 private:
  struct Session {
    std::string key;
    std::string content_type;
  };
  Session session(const std::string& upload_id);  // 404 NoSuchUpload when unknown
  std::filesystem::path part_file(const std::string& upload_id, int part_number) const;

  Context& ctx_;
  std::filesystem::path folder_;
};

void register_multipart_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
