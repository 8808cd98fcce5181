#pragma once
// Upload sessions: which gallery and upload type a run of uploads goes to, who started it,
// and the files handed out under it. A session id (`upload_id`) is kept across presign
// runs; multipart and video starts open sessions of their own. A file's storage key
// follows from its gallery, upload type and name, so one file is stored once per gallery
// and type however often it is sent.
#include <cstdint>
#include <optional>
#include <string>

#include "galleries/galleries_store.hpp"
#include "http/router.hpp"

namespace pelgo::service {

struct Context;

enum class UploadType { Selection, Edited, Extra };
const char* upload_type_name(UploadType type);  // "selection", "edited", "extra"
FileKind file_kind_of(UploadType type);

struct UploadSession {
  std::string id;
  std::string uploader_id;  // the account that asked
  std::string owner_id;     // the studio that owns the booking and the stored objects
  std::string booking_id;
  std::string gallery_id;
  UploadType type = UploadType::Selection;
};

struct UploadedFile {
  std::string key;  // storage key, or the stream uid of a video
  std::string session_id;
  std::string name;
  std::uint64_t size = 0;
  std::string mime_type;
  bool video = false;
};

class UploadSessions {
 public:
  explicit UploadSessions(Context& ctx);

  // The session named by `upload_id` in the body when there is one (it must target the same
  // gallery and type as the body, when the body names them), else a new session for the
  // gallery the upload context names. 404 for a gallery or booking the caller cannot see,
  // 403 for a team member without the upload permission, 400 for a malformed context.
  UploadSession open(const std::string& user_id, const Json& body);
  // A new session for the context, whatever `upload_id` says.
  UploadSession start(const std::string& user_id, const Json& body);
  // The caller's own session; 404 otherwise.
  UploadSession find(const std::string& user_id, const std::string& upload_id);

  std::string storage_key(const UploadSession& session, const std::string& name) const;
  void remember(const UploadedFile& file);
  // A file handed out to the same uploader for the same gallery and type, in any session.
  std::optional<UploadedFile> file(const UploadSession& session, const std::string& key);

  // Multipart uploads started under a session, by the storage layer's upload id.
  struct Multipart {
    UploadSession session;
    std::string storage_key;
    bool completed = false;
  };
  void remember_multipart(const std::string& multipart_id, const UploadSession& s, const std::string& key);
  // The caller's own multipart upload; 404 NoSuchUpload otherwise.
  Multipart multipart(const std::string& user_id, const std::string& multipart_id);
  void mark_multipart_completed(const std::string& multipart_id);

 private:
  UploadSession create(const std::string& user_id, const Json& body);

  Context& ctx_;
};

// The base name of a path ("a/b\\c.jpg" → "c.jpg"), trimmed.
std::string base_file_name(const std::string& name);

}  // namespace pelgo::service
