/*
 * Stores object bodies as files and their size, ETag, type and owner as database rows, with the
 * key linking the two. A write begins with a check of key and owner, streams into a temporary file
 * while size and MD5 are counted, and ends in a commit that moves the file into place and writes
 * the row. An upload dropped before that leaves the stored object as it was. Lookups read the row
 * and compute the file's place from the key, so no path is stored.
 */
#include "objects/object_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "objects/content_types.hpp"
#include "objects/storage_errors.hpp"

namespace pelgo::service {
namespace {

// The migration below relies on the length of this prefix, 8 characters, and on its text.
constexpr std::string_view kAccountPrefix = "studios/";

}  // namespace

bool is_valid_key(std::string_view key) {
  if (key.empty() || key.size() > 1024) return false;
  std::size_t start = 0;
  // Using <= lets a trailing slash yield one last, empty segment: for "a/" start reaches 2, equal
  // to the size, and the key is refused. For "a" start also becomes 2, past the size, and the loop
  // ends.
  while (start <= key.size()) {
    std::size_t end = key.find('/', start);
    if (end == std::string_view::npos) end = key.size();
    std::string_view seg = key.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == ".." || seg.front() == ' ' || seg.back() == ' ') return false;
    for (unsigned char c : seg)
      if (!std::isalnum(c) &&
          std::string_view("._-+=@ ").find(static_cast<char>(c)) == std::string_view::npos)
        return false;
    start = end + 1;
  }
  return true;
}

// Applying it twice changes nothing. For account "u1", "a.jpg" becomes "studios/u1/a.jpg", while
// "studios/u2/a.jpg" becomes "studios/u1/studios/u2/a.jpg", so a name cannot reach into another
// account's prefix.
std::string account_key(const std::string& account_id, const std::string& name) {
  const std::string prefix = std::string(kAccountPrefix) + account_id + "/";
  return name.starts_with(prefix) ? name : prefix + name;
}

std::string owner_of_key(std::string_view key) {
  if (!key.starts_with(kAccountPrefix)) return {};
  key.remove_prefix(kAccountPrefix.size());
  const auto slash = key.find('/');
  // A key such as "studios/u1", with nothing below the account, has no owner.
  return slash == std::string_view::npos ? std::string() : std::string(key.substr(0, slash));
}

ObjectStore::ObjectStore(std::filesystem::path root, Database& db, const Clock& clock)
    : root_(std::move(root)), db_(db), clock_(clock) {
  std::filesystem::create_directories(root_ / "blobs");
  // Emptied at every start, so two stores must not run on the same root: the second would delete
  // uploads in progress. Sharing the root with "blobs" lets a commit be a rename instead of a
  // copy.
  std::filesystem::create_directories(root_ / "incoming");
  // Bodies left behind by a crash are never committed.
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "incoming"))
    std::filesystem::remove(entry.path());
  // SQL positions start at 1, so 9 is the first character after "studios/". For "studios/u1/a.jpg"
  // the rest is "u1/a.jpg", its slash is at 3, and two characters, "u1", are taken.
  db_.migrate({"objects",
               {"CREATE TABLE objects (key TEXT PRIMARY KEY, size INTEGER NOT NULL, etag TEXT NOT NULL, "
                "content_type TEXT NOT NULL, updated_at INTEGER NOT NULL)",
                // Objects stored before owners were recorded belong to the account of their prefix.
                "ALTER TABLE objects ADD COLUMN owner_id TEXT NOT NULL DEFAULT ''",
                "UPDATE objects SET owner_id = substr(key, 9, instr(substr(key, 9), '/') - 1) "
                "WHERE key LIKE 'studios/%/%'"}});
  move_legacy_files();
}

// Earlier data directories kept bodies at "data/<key>"; they move to their digest names once.
void ObjectStore::move_legacy_files() {
  const auto legacy = root_ / "data";
  if (!std::filesystem::exists(legacy)) return;
  for (const auto& row : db_.query("SELECT key FROM objects")) {
    const std::string key = row.text(0);
    if (!is_valid_key(key)) continue;
    const auto from = legacy / key;
    // Also skips files moved by an earlier, interrupted run. The old folder is deleted only after
    // the loop, so such a run can be resumed.
    if (!std::filesystem::is_regular_file(from)) continue;
    const auto to = path_for(key);
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::rename(from, to);
  }
  std::filesystem::remove_all(legacy);
  std::fprintf(stderr, "[storage] moved stored objects to digest-named files\n");
}

// The first two of the 64 hex digits name a folder, which spreads the bodies over at most 256
// folders; the other 62 name the file.
std::filesystem::path ObjectStore::path_for(const std::string& key) const {
  const std::string digest = crypto::hex(crypto::sha256(key));
  return root_ / "blobs" / digest.substr(0, 2) / digest.substr(2);
}

// A key without an object is open to any owner; only an existing row of someone else is refused.
void ObjectStore::require_writable_by(const std::string& key, const std::string& owner_id) const {
  auto row = db_.query_one("SELECT owner_id FROM objects WHERE key = ?", {key});
  if (row && row->text(0) != owner_id)
    throw StorageError(403, "AccessDenied", "The object belongs to another account");
}

ObjectStore::Upload::Upload(Token, ObjectStore& store, std::string key, std::string owner_id)
    : store_(store), key_(std::move(key)), owner_id_(std::move(owner_id)) {
  std::string tmpl = (store_.root_ / "incoming" / "upload-XXXXXX").string();
  // mkstemp replaces the X characters in the buffer itself, so the string must be writable, and
  // temp_ is set only once the file exists.
  fd_ = ::mkstemp(tmpl.data());
  if (fd_ < 0) throw std::runtime_error("cannot create a temporary object file");
  temp_ = tmpl;
}

ObjectStore::Upload::~Upload() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

// Hash and size advance before the bytes are written, so after a false result they no longer match
// the file and the upload must be dropped, not committed.
bool ObjectStore::Upload::write(const char* data, std::size_t n) {
  md5_.update(data, n);
  size_ += n;
  while (n > 0) {
    ssize_t w = ::write(fd_, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

ObjectInfo ObjectStore::Upload::commit(const std::string& declared_type) {
  // Closed before the rename because close can still report a failed write. The descriptor is
  // cleared either way, so the destructor does not close it twice.
  if (::close(fd_) != 0) {
    fd_ = -1;
    throw std::runtime_error("cannot finish the object file");
  }
  fd_ = -1;
  ObjectInfo info{key_, size_, md5_.hex_digest(), stored_content_type(declared_type, key_),
                  store_.path_for(key_)};
  store_.db_.transaction([&] {
    // Checked again: another account may have stored this key while the body arrived.
    store_.require_writable_by(key_, owner_id_);
    std::filesystem::create_directories(info.file.parent_path());
    std::filesystem::rename(temp_, info.file);
    // With the name cleared, the destructor has nothing left to delete. If the owner check throws
    // first, the name is still set and the file is removed.
    temp_.clear();
    // Replacing an object leaves owner_id alone, as the check above has shown it to be the same.
    store_.db_.exec(
        "INSERT INTO objects (key, size, etag, content_type, updated_at, owner_id) "
        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(key) DO UPDATE SET size = excluded.size, "
        "etag = excluded.etag, content_type = excluded.content_type, updated_at = excluded.updated_at",
        {info.key, static_cast<std::int64_t>(info.size), info.etag, info.content_type, store_.clock_.now_ms(),
         owner_id_});
  });
  return info;
}

std::unique_ptr<ObjectStore::Upload> ObjectStore::begin_upload(const std::string& key,
                                                               const std::string& owner_id) {
  if (!is_valid_key(key)) throw std::invalid_argument("invalid storage key");
  require_writable_by(key, owner_id);
  // Token is private to Upload, so make_unique can use the public constructor but outside code
  // cannot get around the checks here.
  return std::make_unique<Upload>(Upload::Token{}, *this, key, owner_id);
}

// Answers from the row alone and does not look whether the file exists. An invalid key is treated
// like an unknown one.
std::optional<ObjectInfo> ObjectStore::stat(const std::string& key) const {
  if (!is_valid_key(key)) return std::nullopt;
  auto row = db_.query_one("SELECT size, etag, content_type FROM objects WHERE key = ?", {key});
  if (!row) return std::nullopt;
  return ObjectInfo{key, static_cast<std::uint64_t>(row->integer(0)), row->text(1), row->text(2),
                    path_for(key)};
}

ObjectInfo ObjectStore::put(const std::string& key, std::string_view bytes, const std::string& content_type,
                            const std::string& owner_id) {
  auto upload = begin_upload(key, owner_id);
  if (!upload->write(bytes.data(), bytes.size())) throw std::runtime_error("cannot write the object " + key);
  return upload->commit(content_type);
}

bool ObjectStore::remove(const std::string& key, const std::string& owner_id) {
  if (!is_valid_key(key)) return false;
  bool removed = false;
  db_.transaction([&] {
    // Matching the owner in the statement makes check and deletion one step, and the file is
    // touched only if a row was really deleted.
    removed = db_.exec("DELETE FROM objects WHERE key = ? AND owner_id = ?", {key, owner_id}).changes > 0;
    if (removed) {
      std::error_code ec;  // a body already gone is no failure
      std::filesystem::remove(path_for(key), ec);
    }
  });
  return removed;
}

}  // namespace pelgo::service
