/*
 * Builds the state that the upload routes share and the helpers their handlers call.
 * register_upload_routes makes one UploadServices and hands it to five registration functions, so
 * the routes work on the same sessions and settings. For a request, read_file_spec turns JSON into
 * a FileSpec or throws a 400, presign_refusal decides whether a single PUT may carry the file, and
 * put_address signs the address.
 */
#include "uploads/uploads.hpp"

#include "uploads/upload_file_kinds.hpp"
#include "uploads/upload_routes.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "objects/object_store.hpp"
#include "objects/presigned.hpp"

namespace pelgo::service {
using namespace fields;

// The options give only the starting values; a later change is made in settings and leaves the
// options as they were.
UploadServices::UploadServices(Context& c, std::shared_ptr<MultipartUploads> m,
                               std::shared_ptr<VideoUploads> v)
    : ctx(c), sessions(c), settings(c.options), multipart(std::move(m)), videos(std::move(v)) {}

// The same ttl goes into the signature and the reported expiry. The clock counts seconds and the
// formatter takes milliseconds, hence the factor of 1000.
UploadServices::Address UploadServices::put_address(const std::string& key) const {
  const std::int64_t ttl = settings.address_seconds.load();
  const std::int64_t expires = ctx.clock.now_seconds() + ttl;
  return {ctx.base_url() + ctx.presigned.sign("PUT", key, ttl), iso8601_utc(expires * 1000)};
}

std::string UploadServices::gallery_url(const UploadSession& s) const {
  auto booking = ctx.galleries.booking(s.booking_id);
  return ctx.base_url() + "/b/" + (booking ? booking->booking_code : "") + "/events/" + s.gallery_id;
}

// A booking that is not found gives an empty "booking_code" instead of an error. "upload_id" is
// the session's id here.
Json UploadServices::session_json(const UploadSession& s) const {
  auto booking = ctx.galleries.booking(s.booking_id);
  return {{"upload_id", s.id},
          {"booking_id", s.booking_id},
          {"event_id", s.gallery_id},
          {"booking_code", booking ? booking->booking_code : ""},
          {"gallery_url", gallery_url(s)},
          {"upload_type", upload_type_name(s.type)}};
}

FileSpec read_file_spec(const Json& spec) {
  if (!spec.is_object()) throw HttpError(400, "every file needs 'name', 'size' and 'mime_type'");
  FileSpec f;
  // The length limit applies to what base_file_name returns, not to the string as sent.
  f.name = base_file_name(required_string(spec, "name"));
  if (f.name.empty() || f.name.size() > 255) throw HttpError(400, "'name' must be 1 to 255 characters");
  auto size = optional_integer(spec, "size");
  // The sign is checked before the cast, which would turn -1 into 18446744073709551615. Zero
  // passes; started_file and presign_refusal refuse it.
  if (!size || *size < 0) throw HttpError(400, "'size' must be a whole number of bytes");
  f.size = static_cast<std::uint64_t>(*size);
  f.mime_type = optional_string(spec, "mime_type").value_or("application/octet-stream");
  return f;
}

// Returns the reason instead of throwing, and the first match wins: an empty video in a Selection
// upload is told about photos, not about its size. A file of exactly the multipart threshold is
// refused.
std::optional<std::string> presign_refusal(const UploadServices& up, UploadType type, const FileSpec& f) {
  const MediaKind kind = media_kind(f.name, f.mime_type);
  if (kind == MediaKind::Unsupported) return "Unsupported file type";
  if (kind == MediaKind::Video && type == UploadType::Selection) return "Review uploads take photos only";
  if (f.size == 0) return "The file is empty";
  if (f.size > up.ctx.options.max_object_bytes) return "The file is larger than the service takes";
  if (kind == MediaKind::Video) return "Videos go through the video upload";
  if (f.size >= up.settings.multipart_threshold_bytes.load())
    return "Files of " + std::to_string(up.settings.multipart_threshold_bytes.load()) +
           " bytes or more go as multipart uploads";
  return std::nullopt;
}

std::shared_ptr<UploadSettings> register_upload_routes(Router& router, Context& ctx,
                                                       std::shared_ptr<MultipartUploads> multipart,
                                                       std::shared_ptr<VideoUploads> videos) {
  auto up = std::make_shared<UploadServices>(ctx, std::move(multipart), std::move(videos));
  register_presign_routes(router, up);
  register_multipart_upload_routes(router, up);
  register_video_upload_routes(router, up);
  register_rendition_routes(router, up);
  register_completion_routes(router, up);
  // The settings live as long as the routes that read them.
  return std::shared_ptr<UploadSettings>(up, &up->settings);
}

}  // namespace pelgo::service
