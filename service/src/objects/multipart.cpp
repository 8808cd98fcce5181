/*
 * Receives a large object as numbered parts and joins them into one stored object. Beginning an
 * upload writes a session row and makes a folder; each part then arrives at a signed address, goes
 * to a file in that folder and gets a row with its size and MD5. Completion compares the caller's
 * list with those rows, streams the files in order through an object store upload, and drops the
 * session only after the commit. The database rows and the folder named by the upload id are the
 * shared state, and a session without recent activity is cleared when another upload begins. The
 * routes at the end translate requests into these calls.
 */
#include "objects/multipart.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <system_error>

#include "core/context.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "http/json_fields.hpp"
#include "objects/capabilities.hpp"
#include "objects/presigned.hpp"
#include "objects/storage_errors.hpp"
#include "objects/upload_limits.hpp"
#include "store/database.hpp"

namespace pelgo::service {
using namespace fields;
namespace {

constexpr int kMaxPartNumber = 10'000;
// Part addresses are signed under a method name of their own, which keeps them apart from
// addresses that allow a plain PUT.
constexpr const char* kPartMethod = "PUT-PART";

// Clients may send the tag back with the quotes of the ETag header, while the rows hold it bare.
// The size check keeps a lone quote character from counting as both the opening and the closing
// one.
std::string unquoted(std::string etag) {
  if (etag.size() >= 2 && etag.front() == '"' && etag.back() == '"') etag = etag.substr(1, etag.size() - 2);
  return etag;
}

// Accepts plain decimal digits only, so signs and spaces are refused. Empty text leaves n at 0 and
// fails the final range check.
int part_number_of(const std::string& text) {
  int n = 0;
  for (char c : text) {
    // Testing n before it grows keeps the int from overflowing: n is at most 10000 here, so the
    // next value is at most 100009. "99999" passes the loop and is refused after it; a sixth digit
    // is refused here.
    if (c < '0' || c > '9' || n > kMaxPartNumber)
      throw StorageError(400, "InvalidArgument", "Part number must be 1 to 10000");
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxPartNumber)
    throw StorageError(400, "InvalidArgument", "Part number must be 1 to 10000");
  return n;
}

// Closes the descriptor and removes the half-written file unless kept.
struct PartWriter {
  std::filesystem::path path;
  std::filesystem::path temp;
  int fd = -1;
  bool kept = false;
  // The body goes to "7.tmp" beside the final "7", so an earlier copy of the part stays intact
  // until the new one has fully arrived. O_TRUNC discards what an interrupted attempt may have
  // left under the temporary name.
  PartWriter(std::filesystem::path final_path) : path(std::move(final_path)), temp(path.string() + ".tmp") {
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create a part file");
  }
  ~PartWriter() {
    if (fd >= 0) ::close(fd);
    if (!kept) ::unlink(temp.c_str());
  }
  // Loops because a write may take fewer bytes than asked or be interrupted by a signal. False
  // means the file is incomplete and must not be kept.
  bool write(const char* data, std::size_t n) {
    while (n > 0) {
      ssize_t w = ::write(fd, data, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      data += w;
      n -= static_cast<std::size_t>(w);
    }
    return true;
  }
  void keep() {
    ::close(fd);
    // Marks the descriptor as closed so that the destructor does not close it again. Should the
    // rename throw, kept is still false and the temporary file is removed.
    fd = -1;
    std::filesystem::rename(temp, path);
    kept = true;
  }
};

}  // namespace

MultipartUploads::MultipartUploads(Context& ctx, std::filesystem::path folder)
    : ctx_(ctx), folder_(std::move(folder)) {
  // touched_ms is first added as 0, which remove_stale would read as long expired; the last
  // statement gives existing sessions their creation time instead.
  ctx_.db.migrate({"multipart",
                   {"CREATE TABLE multipart_uploads (id TEXT PRIMARY KEY, object_key TEXT NOT NULL, "
                    "content_type TEXT NOT NULL, created_ms INTEGER NOT NULL)",
                    "CREATE TABLE multipart_parts (upload_id TEXT NOT NULL, part_number INTEGER NOT NULL, "
                    "size INTEGER NOT NULL, etag TEXT NOT NULL, PRIMARY KEY (upload_id, part_number))",
                    // Sessions from before owners were recorded belong to nobody and can only expire.
                    "ALTER TABLE multipart_uploads ADD COLUMN owner_id TEXT NOT NULL DEFAULT ''",
                    "ALTER TABLE multipart_uploads ADD COLUMN touched_ms INTEGER NOT NULL DEFAULT 0",
                    "UPDATE multipart_uploads SET touched_ms = created_ms"}});
  std::filesystem::create_directories(folder_);
}

MultipartUploads::Started MultipartUploads::initiate(const std::string& owner_id, const std::string& name,
                                                     const std::string& content_type) {
  // Stale sessions are cleared only here, so they stay until the next upload begins.
  remove_stale();
  const std::string key = account_key(owner_id, name);
  // Both forms are checked because the prefix adds length and the account id: a name just within
  // 1024 bytes can give a full key beyond it.
  if (!is_valid_key(name) || !is_valid_key(key))
    throw StorageError(400, "InvalidArgument", "The storage key is not valid");
  std::string id = new_id();
  const std::int64_t now = ctx_.clock.now_ms();
  // The row comes before the folder, since remove_stale finds sessions by their rows. A folder
  // made first would stay unnoticed if the insert failed.
  ctx_.db.exec(
      "INSERT INTO multipart_uploads (id, object_key, content_type, created_ms, owner_id, touched_ms) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {id, key, content_type, now, owner_id, now});
  std::filesystem::create_directories(folder_ / id);
  return {id, key};
}

MultipartUploads::Session MultipartUploads::session(const std::string& upload_id) {
  auto row = ctx_.db.query_one(
      "SELECT object_key, content_type, owner_id FROM multipart_uploads WHERE id = ?", {upload_id});
  if (!row) throw StorageError(404, "NoSuchUpload", "The specified multipart upload does not exist");
  return {row->text(0), row->text(1), row->text(2)};
}

// Used wherever an account acts on an upload. The test for an empty owner refuses sessions without
// a recorded owner even to a caller whose id is empty.
MultipartUploads::Session MultipartUploads::owned_session(const std::string& upload_id,
                                                          const std::string& owner_id) {
  Session s = session(upload_id);
  // Told apart from an unknown session by nothing, so ids of others' uploads cannot be probed.
  if (s.owner_id.empty() || s.owner_id != owner_id)
    throw StorageError(404, "NoSuchUpload", "The specified multipart upload does not exist");
  return s;
}

std::filesystem::path MultipartUploads::part_file(const std::string& upload_id, int part_number) const {
  return folder_ / upload_id / std::to_string(part_number);
}

std::string MultipartUploads::part_address(const std::string& upload_id, const std::string& owner_id,
                                           int part_number, std::int64_t ttl_seconds) {
  owned_session(upload_id, owner_id);
  // The signed resource, such as "<upload id>/7", must equal the text the PUT route rebuilds from
  // its path, or the address would not be accepted.
  const std::string part = upload_id + "/" + std::to_string(part_number);
  return capability_address(ctx_, "/multipart-parts/" + part, kPartMethod, part, ttl_seconds);
}

// Checks only that the session exists, not who owns it: the route has already verified the signed
// address, which part_address issues to the owner alone. The body is hashed and written piece by
// piece, so memory use does not grow with the part.
std::string MultipartUploads::receive_part(const std::string& upload_id, int part_number,
                                           const httplib::Request& req,
                                           const httplib::ContentReader* reader) {
  session(upload_id);
  const std::uint64_t max = ctx_.options.max_part_bytes;
  admit_body(ctx_.options, req, max);
  PartWriter writer(part_file(upload_id, part_number));
  crypto::Md5 md5;
  std::uint64_t size = 0;
  bool write_failed = false, too_large = false;
  // A missing reader counts as a complete, empty body. Returning false from the callback stops the
  // reading.
  bool complete = !reader || (*reader)([&](const char* data, std::size_t n) {
    if (size + n > max) {
      too_large = true;
      return false;
    }
    md5.update(data, n);
    size += n;
    if (writer.write(data, n)) return true;
    write_failed = true;
    return false;
  });
  // Both flags are looked at before `complete`, because stopping the reader ourselves also makes
  // it report failure and would otherwise pass for a body that ended early.
  if (write_failed) throw StorageError(500, "InternalError", "The part could not be stored");
  // The real size is unknown once reading stops, so the smallest size over the limit stands in for
  // it.
  if (too_large) require_within(max + 1, max);
  if (!complete) throw StorageError(400, "IncompleteBody", "The request body ended early");
  std::string etag = md5.hex_digest();
  // The file takes its final name before the row is written, so a new row does not point at a part
  // that is not there yet.
  writer.keep();
  ctx_.db.transaction([&] {
    ctx_.db.exec(
        "INSERT OR REPLACE INTO multipart_parts (upload_id, part_number, size, etag) VALUES (?, ?, ?, ?)",
        {upload_id, static_cast<std::int64_t>(part_number), static_cast<std::int64_t>(size), etag});
    // Each received part renews the session, so a slow upload that keeps sending is not taken for
    // a stale one.
    ctx_.db.exec("UPDATE multipart_uploads SET touched_ms = ? WHERE id = ?",
                 {ctx_.clock.now_ms(), upload_id});
  });
  return etag;
}

// Checks the whole list before it opens an object, so a bad list costs no copying. Parts that were
// received but not listed are left out of the object and deleted with the session.
ObjectInfo MultipartUploads::complete(const std::string& upload_id, const std::string& owner_id,
                                      const std::vector<CompletedPart>& parts) {
  Session s = owned_session(upload_id, owner_id);
  if (parts.empty()) throw StorageError(400, "MalformedXML", "The list of parts is empty");
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Numbers must rise strictly but may have gaps: 1, 3, 7 is accepted, while 2, 2 is refused,
    // which also keeps a part from being added twice.
    if (i > 0 && parts[i].part_number <= parts[i - 1].part_number)
      throw StorageError(400, "InvalidPartOrder", "The list of parts was not in ascending order");
    auto row =
        ctx_.db.query_one("SELECT etag, size FROM multipart_parts WHERE upload_id = ? AND part_number = ?",
                          {upload_id, static_cast<std::int64_t>(parts[i].part_number)});
    if (!row || row->text(0) != unquoted(parts[i].etag))
      throw StorageError(400, "InvalidPart",
                         "Part " + std::to_string(parts[i].part_number) +
                             " could not be found or its entity tag does not match");
    total += static_cast<std::uint64_t>(row->integer(1));
  }
  // The sum of the recorded sizes is checked here because the limit in receive_part applies to one
  // part at a time.
  require_within(total, ctx_.options.max_object_bytes);
  require_free_space(ctx_.options, total);
  // If anything below throws, the upload's destructor removes the half-assembled file and the
  // session stays, so completion can be tried again.
  auto upload = ctx_.objects.begin_upload(s.key, s.owner_id);
  std::vector<char> buf(1 << 20);
  for (const auto& part : parts) {
    int fd = ::open(part_file(upload_id, part.part_number).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("a stored part is missing");
    // Closes the part at the end of each round and also when a read or write throws.
    std::unique_ptr<int, void (*)(int*)> guard(&fd, [](int* f) { ::close(*f); });
    for (;;) {
      ssize_t n = ::read(fd, buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::runtime_error("cannot read a stored part");
      if (n == 0) break;
      if (!upload->write(buf.data(), static_cast<std::size_t>(n)))
        throw std::runtime_error("cannot write the object");
    }
  }
  // The object's ETag is the MD5 of the joined bytes, not a combination of the part tags. The
  // session is removed only once the object is committed.
  ObjectInfo info = upload->commit(s.content_type);
  remove(upload_id);
  return info;
}

void MultipartUploads::abort(const std::string& upload_id, const std::string& owner_id) {
  owned_session(upload_id, owner_id);
  remove(upload_id);
}

// The rows go first and together, so the session stops being usable before its files vanish. A
// folder that cannot be deleted is ignored, and a completed upload still answers with success.
void MultipartUploads::remove(const std::string& upload_id) {
  ctx_.db.transaction([&] {
    ctx_.db.exec("DELETE FROM multipart_parts WHERE upload_id = ?", {upload_id});
    ctx_.db.exec("DELETE FROM multipart_uploads WHERE id = ?", {upload_id});
  });
  std::error_code ec;
  std::filesystem::remove_all(folder_ / upload_id, ec);
}

void MultipartUploads::remove_stale() {
  for (const auto& row : ctx_.db.query("SELECT id FROM multipart_uploads WHERE touched_ms < ?",
                                       {ctx_.clock.now_ms() - kStaleUploadMs}))
    remove(row.text(0));
}

std::shared_ptr<MultipartUploads> register_multipart_routes(Router& router, Context& ctx) {
  // The handlers share ownership, so the store lives as long as any of them. It holds ctx by
  // reference, and ctx must outlive them.
  auto uploads = std::make_shared<MultipartUploads>(ctx, ctx.options.data_dir / "multipart");

  router.post("/multipart/initiate", [uploads](Call& call) {
    Json body = call.json();
    std::string key = required_string(body, "key");
    auto started = storage_errors_as_json([&] {
      return uploads->initiate(call.principal().user_id, key,
                               optional_string(body, "contentType").value_or(""));
    });
    reply_json(call.res, 201, {{"upload_id", started.upload_id}, {"key", started.key}});
  });
  router.post("/multipart/{id}/part-url", [uploads](Call& call) {
    Json body = call.json();
    auto n = optional_integer(body, "partNumber");
    // The range is checked on the wide integer, before the cast to int could change its value.
    if (!n || *n < 1 || *n > kMaxPartNumber) throw HttpError(400, "'partNumber' must be 1 to 10000");
    const std::int64_t ttl = requested_lifetime(body, 3600);
    std::string url = storage_errors_as_json([&] {
      return uploads->part_address(call.param("id"), call.principal().user_id, static_cast<int>(*n), ttl);
    });
    reply_json(call.res, 200, {{"url", url}, {"part_number", *n}});
  });
  router.post("/multipart/{id}/complete", [uploads](Call& call) {
    Json body = call.json();
    if (!body.contains("parts") || !body["parts"].is_array()) throw HttpError(400, "'parts' must be a list");
    std::vector<CompletedPart> parts;
    for (const Json& p : body["parts"]) {
      auto n = optional_integer(p, "partNumber");
      if (!n) throw HttpError(400, "every part needs 'partNumber' and 'etag'");
      parts.push_back({static_cast<int>(*n), required_string(p, "etag")});
    }
    ObjectInfo info = storage_errors_as_json(
        [&] { return uploads->complete(call.param("id"), call.principal().user_id, parts); });
    reply_json(call.res, 200, {{"key", info.key}, {"size", info.size}, {"etag", info.etag}});
  });
  router.post("/multipart/{id}/abort", [uploads](Call& call) {
    storage_errors_as_json([&] {
      uploads->abort(call.param("id"), call.principal().user_id);
      // The value is discarded; the lambda returns one like the others given to this helper.
      return 0;
    });
    reply_json(call.res, 200, {{"aborted", true}});
  });
  // The route is public because the signature in the address takes the place of a signed-in
  // account. The body is streamed so that receive_part can enforce its limit as the bytes arrive.
  router.put("/multipart-parts/{id}/{part}",
             [uploads, &ctx](Call& call) {
               const std::string& id = call.param("id");
               const std::string& part = call.param("part");
               if (!authorise_presigned(call, ctx, kPartMethod, id + "/" + part)) return;
               try {
                 std::string etag = uploads->receive_part(id, part_number_of(part), call.req, call.reader);
                 call.reader = nullptr;
                 call.res.status = 200;
                 call.res.set_header("ETag", "\"" + etag + "\"");
               } catch (const StorageError& e) {
                 call.reader = nullptr;
                 // A refused part may leave unread body bytes on the connection, which would be
                 // mistaken for the next request if it were reused.
                 call.res.set_header("Connection", "close");
                 reply_storage_error(call.res, e);
               }
             },
             {.access = Access::Public, .body = Body::Streamed});
  return uploads;
}

}  // namespace pelgo::service
