// Large files and videos: POST /uploads/multipart/{initiate,part-url,complete,abort} over
// the multipart store, and POST /uploads/video/direct-upload over the video service.
#include "uploads/upload_file_kinds.hpp"
#include "uploads/upload_routes.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "objects/multipart.hpp"
#include "objects/storage_errors.hpp"
#include "objects/video_upload.hpp"

namespace pelgo::service {
using namespace fields;
namespace {

// part_url checks the number from the body against this bound before narrowing it to int, so the
// cast there keeps the value.
constexpr int kMaxPartNumber = 10'000;

// initiate and video_direct_upload both call this before they open a session. read_file_spec lets
// a size of 0 through, so the empty file is refused here.
FileSpec started_file(const Json& body) {
  auto file = optional_object(body, "file");
  if (!file) throw HttpError(400, "'file' must be an object with 'name', 'size' and 'mime_type'");
  FileSpec f = read_file_spec(*file);
  if (f.size == 0) throw HttpError(400, "The file is empty");
  return f;
}

void initiate(Call& call, UploadServices& up) {
  Json body = call.json();
  FileSpec f = started_file(body);
  // Both refusals come before sessions.open, so a file of the wrong kind opens no session.
  const MediaKind kind = media_kind(f.name, f.mime_type);
  if (kind == MediaKind::Unsupported) throw HttpError(400, "Unsupported file type");
  if (kind == MediaKind::Video) throw HttpError(400, "Videos go through the video upload");
  UploadSession s = up.sessions.open(call.principal().user_id, body);
  const std::string key = up.sessions.storage_key(s, f.name);
  // The store goes first: if it throws, neither the file nor the multipart upload is remembered.
  // It gets the session's owner, as do the later part, complete and abort calls.
  auto started = storage_errors_as_json([&] { return up.multipart->initiate(s.owner_id, key, f.mime_type); });
  // The last field is false for a file with a storage key; video_direct_upload passes true and
  // puts the video's uid in the key's place.
  up.sessions.remember({key, s.id, f.name, f.size, f.mime_type, false});
  up.sessions.remember_multipart(started.upload_id, s, key);
  Json answer = up.session_json(s);
  // session_json has already put the session's id under "upload_id". The next assignment replaces
  // it with the multipart upload's id, so the session's id has to travel under a name of its own.
  answer["session_upload_id"] = s.id;
  answer["upload_id"] = started.upload_id;
  answer["storage_key"] = key;
  answer["part_size"] = up.settings.part_size_bytes.load();
  answer["mime_type"] = f.mime_type;
  reply_json(call.res, 200, answer);
}

// The caller's multipart upload named in the body, checked against `storage_key` when given.
UploadSessions::Multipart named_multipart(Call& call, UploadServices& up, const Json& body) {
  // The lookup takes the caller's id along with the upload id. The handlers read body["upload_id"]
  // as a string again only after this call has checked it.
  auto m = up.sessions.multipart(call.principal().user_id, required_string(body, "upload_id"));
  auto key = optional_string(body, "storage_key");
  if (key && *key != m.storage_key) throw HttpError(400, "'storage_key' is not the key of this upload");
  return m;
}

void part_url(Call& call, UploadServices& up) {
  Json body = call.json();
  auto n = optional_integer(body, "part_number");
  // The missing case is tested first, so the number is dereferenced only when there is one. 0 and
  // 10001 are refused, 1 and 10000 pass.
  if (!n || *n < 1 || *n > kMaxPartNumber) throw HttpError(400, "'part_number' must be 1 to 10000");
  auto m = named_multipart(call, up, body);
  const std::string id = body["upload_id"].get<std::string>();
  // Read once, so the signed lifetime and "expires_at" agree even if test control changes the
  // setting in between. With the clock at 1000 s and a ttl of 900, the expiry is formatted from
  // 1900000 ms.
  const std::int64_t ttl = up.settings.address_seconds.load();
  std::string url = storage_errors_as_json(
      [&] { return up.multipart->part_address(id, m.session.owner_id, static_cast<int>(*n), ttl); });
  reply_json(call.res, 200,
             {{"presigned_url", url},
              {"part_number", *n},
              {"expires_at", iso8601_utc((up.ctx.clock.now_seconds() + ttl) * 1000)}});
}

void complete(Call& call, UploadServices& up) {
  Json body = call.json();
  auto m = named_multipart(call, up, body);
  const std::string id = body["upload_id"].get<std::string>();
  // The record that initiate remembered. Looking it up before the store is called means a 404
  // leaves the multipart upload as it was.
  auto known = up.sessions.file(m.session, m.storage_key);
  if (!known) throw HttpError(404, "File not found in upload session");
  Json metadata = optional_object(body, "file_metadata").value_or(Json(nullptr));
  // A repeated completion skips this block, so it needs no "parts" and takes the size from the
  // record saved the first time.
  if (!m.completed) {
    if (!body.contains("parts") || !body["parts"].is_array()) throw HttpError(400, "'parts' must be a list");
    std::vector<CompletedPart> parts;
    for (const Json& p : body["parts"]) {
      // An entry that is not an object, such as a bare number, counts as having no part number and
      // ends in the 400 below.
      auto n = p.is_object() ? optional_integer(p, "part_number") : std::nullopt;
      if (!n) throw HttpError(400, "every part needs 'part_number' and 'etag'");
      parts.push_back({static_cast<int>(*n), required_string(p, "etag")});
    }
    ObjectInfo info =
        storage_errors_as_json([&] { return up.multipart->complete(id, m.session.owner_id, parts); });
    // The size the store reports replaces the one declared at initiate. It is saved before the
    // upload is marked completed, because a repeat that finds the mark answers with the saved
    // size.
    known->size = info.size;
    up.sessions.remember(*known);
    up.sessions.mark_multipart_completed(id);
  }
  // A repeated completion answers the same and stores nothing twice.
  record_in_gallery(up, m.session, {{*known, metadata}});
  reply_json(call.res, 200, {{"storage_key", m.storage_key}, {"size", known->size}, {"upload_id", id}});
}

void abort(Call& call, UploadServices& up) {
  Json body = call.json();
  auto m = named_multipart(call, up, body);
  // A completed upload is already an object that the gallery may show, so it can no longer be
  // dropped.
  if (m.completed) throw HttpError(409, "The upload is already complete");
  storage_errors_as_json([&] {
    up.multipart->abort(body["upload_id"].get<std::string>(), m.session.owner_id);
    // A placeholder result that nothing reads.
    return 0;
  });
  reply_json(call.res, 200, {{"aborted", true}});
}

void video_direct_upload(Call& call, UploadServices& up) {
  Json body = call.json();
  FileSpec f = started_file(body);
  if (media_kind(f.name, f.mime_type) != MediaKind::Video) throw HttpError(400, "The file is not a video");
  UploadSession s = up.sessions.open(call.principal().user_id, body);
  // The upload type is known only from the opened session, so this check follows open. It still
  // precedes create, so a refused file gets no video entry.
  if (s.type == UploadType::Selection) throw HttpError(400, "Review uploads take photos only");
  const std::string uid = storage_errors_as_json([&] { return up.videos->create(s.owner_id, f.size); });
  up.sessions.remember({uid, s.id, f.name, f.size, f.mime_type, true});
  // One read serves both the choice of address and the reported threshold, so the two cannot
  // disagree within an answer.
  const std::uint64_t threshold = up.settings.tus_threshold_bytes.load();
  Json answer = up.session_json(s);
  answer["stream_uid"] = uid;
  // The program sends through tus at or above the threshold, as one form below it.
  answer["upload_url"] = f.size >= threshold ? up.videos->tus_address(uid) : up.videos->form_address(uid);
  answer["tus_threshold_bytes"] = threshold;
  answer["mime_type"] = f.mime_type;
  reply_json(call.res, 200, answer);
}

}  // namespace

// Each handler captures its own copy of the shared pointer, which keeps the services alive for as
// long as the handler exists.
void register_multipart_upload_routes(Router& router, const std::shared_ptr<UploadServices>& up) {
  router.post("/uploads/multipart/initiate", [up](Call& call) { initiate(call, *up); });
  router.post("/uploads/multipart/part-url", [up](Call& call) { part_url(call, *up); });
  router.post("/uploads/multipart/complete", [up](Call& call) { complete(call, *up); });
  router.post("/uploads/multipart/abort", [up](Call& call) { abort(call, *up); });
}

void register_video_upload_routes(Router& router, const std::shared_ptr<UploadServices>& up) {
  router.post("/uploads/video/direct-upload", [up](Call& call) { video_direct_upload(call, *up); });
}

}  // namespace pelgo::service
