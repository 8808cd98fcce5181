#include "objects/object_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pelgo::service {

bool is_valid_key(std::string_view key) {
  if (key.empty() || key.size() > 1024) return false;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find('/', start);
    if (end == std::string_view::npos) end = key.size();
    std::string_view seg = key.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == ".." || seg.front() == ' ' || seg.back() == ' ') return false;
    for (unsigned char c : seg)
      if (!std::isalnum(c) && std::string_view("._-+=@ ").find(static_cast<char>(c)) == std::string_view::npos)
        return false;
    start = end + 1;
  }
  return true;
}

std::string content_type_for_key(const std::string& key) {
  auto dot = key.rfind('.');
  std::string ext = dot == std::string::npos ? "" : key.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> known[] = {
      {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},  {"webp", "image/webp"},
      {"gif", "image/gif"},  {"tif", "image/tiff"},  {"tiff", "image/tiff"}, {"heic", "image/heic"},
      {"mp4", "video/mp4"},  {"mov", "video/quicktime"}, {"mp3", "audio/mpeg"}, {"pdf", "application/pdf"},
      {"json", "application/json"}};
  for (auto [e, type] : known)
    if (ext == e) return type;
  return "application/octet-stream";
}

ObjectStore::ObjectStore(std::filesystem::path root, Database& db, const Clock& clock)
    : root_(std::move(root)), db_(db), clock_(clock) {
  std::filesystem::create_directories(root_ / "data");
  std::filesystem::create_directories(root_ / "incoming");
  // Bodies left behind by a crash are never committed.
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "incoming"))
    std::filesystem::remove(entry.path());
  db_.migrate({"objects",
               {"CREATE TABLE objects (key TEXT PRIMARY KEY, size INTEGER NOT NULL, etag TEXT NOT NULL, "
                "content_type TEXT NOT NULL, updated_at INTEGER NOT NULL)"}});
}

ObjectStore::Upload::Upload(Token, ObjectStore& store, std::string key) : store_(store), key_(std::move(key)) {
  std::string tmpl = (store_.root_ / "incoming" / "upload-XXXXXX").string();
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

ObjectInfo ObjectStore::Upload::commit(const std::string& content_type) {
  if (::close(fd_) != 0) {
    fd_ = -1;
    throw std::runtime_error("cannot finish the object file");
  }
  fd_ = -1;
  auto target = store_.path_for(key_);
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::rename(temp_, target);
  temp_.clear();
  ObjectInfo info{key_, size_, md5_.hex_digest(), content_type, target};
  store_.db_.exec("INSERT INTO objects (key, size, etag, content_type, updated_at) VALUES (?, ?, ?, ?, ?) "
                  "ON CONFLICT(key) DO UPDATE SET size = excluded.size, etag = excluded.etag, "
                  "content_type = excluded.content_type, updated_at = excluded.updated_at",
                  {info.key, static_cast<std::int64_t>(info.size), info.etag, info.content_type,
                   store_.clock_.now_ms()});
  return info;
}

std::unique_ptr<ObjectStore::Upload> ObjectStore::begin_upload(const std::string& key) {
  if (!is_valid_key(key)) throw std::invalid_argument("invalid storage key");
  return std::make_unique<Upload>(Upload::Token{}, *this, key);
}

std::optional<ObjectInfo> ObjectStore::stat(const std::string& key) const {
  if (!is_valid_key(key)) return std::nullopt;
  auto row = db_.query_one("SELECT size, etag, content_type FROM objects WHERE key = ?", {key});
  if (!row) return std::nullopt;
  return ObjectInfo{key, static_cast<std::uint64_t>(row->integer(0)), row->text(1), row->text(2), path_for(key)};
}

ObjectInfo ObjectStore::put(const std::string& key, std::string_view bytes, const std::string& content_type) {
  auto upload = begin_upload(key);
  if (!upload->write(bytes.data(), bytes.size())) throw std::runtime_error("cannot write the object " + key);
  return upload->commit(content_type);
}

}  // namespace pelgo::service
