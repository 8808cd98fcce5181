#pragma once
// Multipart uploads of large objects: a session per object owned by the account that began
// it, parts sent to presigned part addresses, and a completion that checks every part's
// ETag before it assembles the object under the owner's key prefix.
//
//   POST /multipart/initiate            {key, contentType?}            → {upload_id, key}
//   POST /multipart/{id}/part-url       {partNumber, expiresIn?}       → {url, part_number}
//   PUT  /multipart-parts/{id}/{n}?X-Pelgo-Expires=…&X-Pelgo-Signature=…  (the part address)
//   POST /multipart/{id}/complete       {parts: [{partNumber, etag}]}  → {key, size, etag}
//   POST /multipart/{id}/abort                                        → {aborted: true}
// Another account's session answers 404 NoSuchUpload, as an unknown one does.
#include <cstdint>
#include <filesystem>
#include <memory>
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

  // `name` is relative to the owner's key prefix; the session's full key comes back.
  struct Started {
    std::string upload_id;
    std::string key;
  };
  Started initiate(const std::string& owner_id, const std::string& name, const std::string& content_type);
  // The absolute part address, valid for `ttl_seconds`.
  std::string part_address(const std::string& upload_id, const std::string& owner_id, int part_number,
                           std::int64_t ttl_seconds);
  // Stores the body of one part (replacing an earlier one) and returns its ETag.
  std::string receive_part(const std::string& upload_id, int part_number, const httplib::Request& req,
                           const httplib::ContentReader* reader);
  ObjectInfo complete(const std::string& upload_id, const std::string& owner_id,
                      const std::vector<CompletedPart>& parts);
  void abort(const std::string& upload_id, const std::string& owner_id);

 private:
  struct Session {
    std::string key;
    std::string content_type;
    std::string owner_id;
  };
  Session session(const std::string& upload_id);  // 404 NoSuchUpload when unknown
  Session owned_session(const std::string& upload_id, const std::string& owner_id);
  void remove(const std::string& upload_id);
  void remove_stale();
  std::filesystem::path part_file(const std::string& upload_id, int part_number) const;

  Context& ctx_;
  std::filesystem::path folder_;
};

// Answers the store, for the upload rows (uploads/uploads.hpp).
std::shared_ptr<MultipartUploads> register_multipart_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
