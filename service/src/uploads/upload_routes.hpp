#pragma once
// Shared by the upload row modules: the services they use and their registration.
#include <memory>
#include <optional>
#include <string>

#include "uploads/upload_sessions.hpp"
#include "uploads/upload_settings.hpp"
#include "http/router.hpp"

namespace pelgo::service {

class MultipartUploads;
class VideoUploads;

struct UploadServices {
  UploadServices(Context& c, std::shared_ptr<MultipartUploads> m, std::shared_ptr<VideoUploads> v);
  Context& ctx;
  UploadSessions sessions;
  UploadSettings settings;
  std::shared_ptr<MultipartUploads> multipart;
  std::shared_ptr<VideoUploads> videos;

  // An absolute presigned PUT address for `key` and its expiry (ISO time).
  struct Address {
    std::string url;
    std::string expires_at;
  };
  Address put_address(const std::string& key) const;
  // The client gallery link of the session's gallery.
  std::string gallery_url(const UploadSession& s) const;
  // Session fields every start answers.
  Json session_json(const UploadSession& s) const;
};

void register_presign_routes(Router& router, const std::shared_ptr<UploadServices>& up);
void register_multipart_upload_routes(Router& router, const std::shared_ptr<UploadServices>& up);
void register_video_upload_routes(Router& router, const std::shared_ptr<UploadServices>& up);
void register_rendition_routes(Router& router, const std::shared_ptr<UploadServices>& up);
void register_completion_routes(Router& router, const std::shared_ptr<UploadServices>& up);

// Reads the `file` object of a multipart or video start: name, size, mime_type.
struct FileSpec {
  std::string name;
  std::uint64_t size = 0;
  std::string mime_type;
};
FileSpec read_file_spec(const Json& spec);
// Why the service will not take the file through presigned PUTs, or nothing.
std::optional<std::string> presign_refusal(const UploadServices& up, UploadType type, const FileSpec& f);

}  // namespace pelgo::service

namespace pelgo::service {

// One finished file with the metadata record the program sent for it (null when none).
struct FinishedFile {
  UploadedFile file;
  Json metadata;
};
// Puts the files into the session's gallery (`files`, `edited_files` or `extra_files`),
// replacing a record of the same name; notifies the studio when any file is new. Answers
// the number of new files.
int record_in_gallery(UploadServices& up, const UploadSession& s, const std::vector<FinishedFile>& files);

}  // namespace pelgo::service
