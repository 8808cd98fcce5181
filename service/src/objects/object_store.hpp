#pragma once
// Objects by storage key, each owned by an account, with size, ETag and content type in
// the database. A body lives in a file named by the SHA-256 of its key, so no two keys can
// meet as file and folder ("a" and "a/b" are both storable). Bodies are written through
// `Upload`, which streams to a hidden temporary file and only replaces the object when the
// whole body has arrived.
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
// "-", "+", "=", "@" and spaces; "." and ".." segments and empty segments are refused.
bool is_valid_key(std::string_view key);

// Every account's objects live under "studios/<account id>/". `name` is a key relative to
// that prefix; a name already under the account's own prefix is kept as it is.
std::string account_key(const std::string& account_id, const std::string& name);
// The account whose prefix `key` lies under, or "" for the service's own keys.
std::string owner_of_key(std::string_view key);

class ObjectStore {
 public:
  ObjectStore(std::filesystem::path root, Database& db, const Clock& clock);

  class Upload {
    struct Token {
      explicit Token() = default;
    };

   public:
    Upload(Token, ObjectStore& store, std::string key, std::string owner_id);
    ~Upload();  // removes the temporary file unless committed
    Upload(const Upload&) = delete;
    Upload& operator=(const Upload&) = delete;
    bool write(const char* data, std::size_t n);
    std::uint64_t size() const { return size_; }
    // Stores the body under the key with the type `stored_content_type` makes of `declared_type`.
    ObjectInfo commit(const std::string& declared_type);

   private:
    friend class ObjectStore;
    ObjectStore& store_;
    std::string key_;
    std::string owner_id_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    crypto::Md5 md5_;
  };

  // The key must be valid (checked by the caller). A StorageError 403 when the key holds an
  // object of another account.
  std::unique_ptr<Upload> begin_upload(const std::string& key, const std::string& owner_id);
  std::optional<ObjectInfo> stat(const std::string& key) const;
  // Stores a whole body at once (small objects such as seeded photos).
  ObjectInfo put(const std::string& key, std::string_view bytes, const std::string& content_type,
                 const std::string& owner_id);
  // Deletes the object when `owner_id` owns it; false when there was none of that owner.
  bool remove(const std::string& key, const std::string& owner_id);

 private:
  std::filesystem::path path_for(const std::string& key) const;
  void require_writable_by(const std::string& key, const std::string& owner_id) const;
  void move_legacy_files();

  std::filesystem::path root_;
  Database& db_;
  const Clock& clock_;
};

}  // namespace pelgo::service
