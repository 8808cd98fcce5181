// POST /uploads/presign, /uploads/presign/refresh and /uploads/files/check.
#include <algorithm>
#include <map>

#include "uploads/upload_routes.hpp"
#include "core/context.hpp"
#include "http/json_fields.hpp"
#include "objects/object_store.hpp"

namespace pelgo::service {
using namespace fields;
namespace {

// Both limits are inclusive: a presign run of 50 files passes and one of 51 answers 400.
constexpr std::size_t kPresignRun = 50;
constexpr std::size_t kCheckBatch = 200;

std::string lowered(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The gallery's files of the session's type by lower-cased name.
std::map<std::string, GalleryFileRecord> held_files(UploadServices& up, const UploadSession& s) {
  // Names that differ only in case share one entry, and emplace keeps the first of them.
  std::map<std::string, GalleryFileRecord> out;
  for (auto& f : up.ctx.galleries.files(s.gallery_id, file_kind_of(s.type)))
    out.emplace(lowered(f.file_name), f);
  return out;
}

// Finds a file that need not be sent again: same name, ignoring case, and same size. If "A.jpg" is
// held with 1200 bytes, "a.jpg" with 1200 matches and with 1300 does not. The pointer leads into
// the map, which must outlive it.
const GalleryFileRecord* already_held(const std::map<std::string, GalleryFileRecord>& held,
                                      const FileSpec& f) {
  auto it = held.find(lowered(f.name));
  return it != held.end() && static_cast<std::uint64_t>(it->second.size) == f.size ? &it->second : nullptr;
}

// The result refers into the body, so the caller has to keep the body alive while it walks the
// list.
const Json& list_field(const Json& body, const char* key, std::size_t max) {
  if (!body.contains(key) || !body[key].is_array() || body[key].empty())
    throw HttpError(400, std::string("'") + key + "' must be a list of at least one file");
  if (body[key].size() > max)
    throw HttpError(400, std::string("'") + key + "' holds more than " + std::to_string(max) + " files");
  return body[key];
}

// A presigned address for a file, registered under the session.
Json handed_out(UploadServices& up, const UploadSession& s, const FileSpec& f) {
  const std::string key = up.sessions.storage_key(s, f.name);
  // The completion and check calls accept only keys they find through sessions.file, so the file
  // is remembered before its address goes out. The last value marks it as not a video.
  up.sessions.remember({key, s.id, f.name, f.size, f.mime_type, false});
  auto address = up.put_address(key);
  return {{"name", f.name},           {"presigned_url", address.url},
          {"storage_key", key},       {"expires_at", address.expires_at},
          {"mime_type", f.mime_type}, {"upload_id", s.id},
          {"already_uploaded", false}};
}

// Answers a run of files in one go. A file that is refused or already held does not fail the
// others: each gets its own entry in rejected_files or files.
void presign(Call& call, UploadServices& up) {
  Json body = call.json();
  const Json& files = list_field(body, "files", kPresignRun);
  std::vector<FileSpec> specs;
  // Every file is read before the session is opened, so a malformed entry is turned down without
  // leaving a new session behind.
  for (const Json& f : files) specs.push_back(read_file_spec(f));
  UploadSession s = up.sessions.open(call.principal().user_id, body);
  const auto held = held_files(up, s);
  Json answer = up.session_json(s);
  answer["files"] = Json::array();
  answer["rejected_files"] = Json::array();
  for (const FileSpec& f : specs) {
    if (auto refusal = presign_refusal(up, s.type, f)) {
      answer["rejected_files"].push_back({{"name", f.name}, {"error", *refusal}});
    } else if (const GalleryFileRecord* held_file = already_held(held, f)) {
      // This entry has no presigned_url, as there is nothing to send. Its storage key is that of
      // the record already in the gallery.
      answer["files"].push_back({{"name", f.name},
                                 {"storage_key", held_file->storage_key},
                                 {"already_uploaded", true},
                                 {"mime_type", f.mime_type},
                                 {"upload_id", s.id}});
    } else {
      answer["files"].push_back(handed_out(up, s, f));
    }
  }
  reply_json(call.res, 200, answer);
}

// Hands out a new address for one file, named either by the storage key from an earlier presign or
// by a full file description. The session must already exist, as this call does not open one.
void refresh(Call& call, UploadServices& up) {
  Json body = call.json();
  UploadSession s = up.sessions.find(call.principal().user_id, required_string(body, "upload_id"));
  FileSpec f;
  if (auto key = optional_string(body, "storage_key")) {
    auto known = up.sessions.file(s, *key);
    // Videos are remembered with their stream uid as the key and get no presigned PUT address
    // here.
    if (!known || known->video) throw HttpError(404, "File not found in upload session");
    f = {known->name, known->size, known->mime_type};
    // The caller may correct the remembered size. A negative one is ignored and the remembered
    // size stays.
    if (auto size = optional_integer(body, "size"); size && *size >= 0)
      f.size = static_cast<std::uint64_t>(*size);
  } else {
    f = read_file_spec(body);
  }
  // With a single file there is no list of rejects, so a refusal fails the whole call.
  if (auto refusal = presign_refusal(up, s.type, f)) throw HttpError(400, *refusal);
  const auto held = held_files(up, s);
  // The file may have joined the gallery since its first address was handed out, in which case no
  // new one is made.
  if (const GalleryFileRecord* held_file = already_held(held, f)) {
    reply_json(call.res, 200,
               {{"already_uploaded", true}, {"storage_key", held_file->storage_key}, {"upload_id", s.id}});
    return;
  }
  Json answer = handed_out(up, s, f);
  answer.erase("name");
  reply_json(call.res, 200, answer);
}

// Tells which files have arrived in full. A key that was not handed out, is not stored or has
// another size is simply left out of the answer, so the caller can send again whatever is absent.
void check(Call& call, UploadServices& up) {
  Json body = call.json();
  UploadSession s = up.sessions.find(call.principal().user_id, required_string(body, "upload_id"));
  Json uploaded = Json::array();
  for (const Json& f : list_field(body, "files", kCheckBatch)) {
    if (!f.is_object()) throw HttpError(400, "every file needs 'storage_key' and 'size'");
    const std::string key = required_string(f, "storage_key");
    auto size = optional_integer(f, "size");
    if (!size) throw HttpError(400, "every file needs 'storage_key' and 'size'");
    // Tested before the object store is asked, so the answer says nothing about keys outside the
    // caller's own uploads.
    if (!up.sessions.file(s, key)) continue;
    auto stored = up.ctx.objects.stat(key);
    if (stored && stored->size == static_cast<std::uint64_t>(*size)) uploaded.push_back(key);
  }
  reply_json(call.res, 200, {{"uploaded", uploaded}});
}

}  // namespace

// Each handler holds a copy of the shared_ptr, so the services live as long as the routes.
void register_presign_routes(Router& router, const std::shared_ptr<UploadServices>& up) {
  router.post("/uploads/presign", [up](Call& call) { presign(call, *up); });
  router.post("/uploads/presign/refresh", [up](Call& call) { refresh(call, *up); });
  router.post("/uploads/files/check", [up](Call& call) { check(call, *up); });
}

}  // namespace pelgo::service
