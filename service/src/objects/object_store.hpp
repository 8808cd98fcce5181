#pragma once
// Objects by storage key in one folder, with size, ETag and content type in the database.
// Bodies are written through `Upload`, which streams to a hidden temporary file and only
// replaces the object when the whole body has arrived.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/crypto.hpp"
#include "store/database.hpp"

namespace pelgo::service {

struct ObjectInfo {
  std::string key;
  std::uint64_t size = 0;
  std::string etag;  // MD5 hex, unquoted
  std::string content_type;
  std::filesystem::path file;
};

// Keys are relative paths of 1 to 1024 bytes whose segments use letters, digits, ".", "_",
// "-", "+", "=", "@" and spaces; "." and ".." segments and empty segments are refused so
// that no key can name a file outside the objects folder.
bool is_valid_key(std::string_view key);

class ObjectStore {
 public:
  ObjectStore(std::filesystem::path root, Database& db, const Clock& clock);

  class Upload {
    struct Token {
      explicit Token() = default;
    };

   public:
    Upload(Token, ObjectStore& store, std::string key);
    ~Upload();  // removes the temporary file unless committed
    Upload(const Upload&) = delete;
    Upload& operator=(const Upload&) = delete;
    bool write(const char* data, std::size_t n);
    ObjectInfo commit(const std::string& content_type);

   private:
    friend class ObjectStore;
    ObjectStore& store_;
    std::string key_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    crypto::Md5 md5_;
  };

  // The key must be valid (checked by the caller).
  std::unique_ptr<Upload> begin_upload(const std::string& key);
  std::optional<ObjectInfo> stat(const std::string& key) const;
  // Stores a whole body at once (small objects such as seeded photos).
  ObjectInfo put(const std::string& key, std::string_view bytes, const std::string& content_type);

 private:
  std::filesystem::path path_for(const std::string& key) const { return root_ / "data" / key; }

  std::filesystem::path root_;
  Database& db_;
  const Clock& clock_;
};

// A content type for a key without one, from its extension.
std::string content_type_for_key(const std::string& key);

}  // namespace pelgo::service
