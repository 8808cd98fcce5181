#pragma once
// The key-value store the interface keeps between runs: one JSON object in one file,
// written whole on every change (temp file + rename, so a crash never leaves half a file)
// and readable by the user only.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelgo::shell {

class KeyValueStore {
 public:
  explicit KeyValueStore(std::filesystem::path file);

  std::optional<nlohmann::json> get(const std::string& key) const;
  void set(const std::string& key, nlohmann::json value);
  bool remove(const std::string& key);  // true when the key existed
  std::vector<std::string> keys() const;
  nlohmann::json entries() const;
  void clear();
  const std::filesystem::path& file() const { return file_; }

 private:
  void save() const;  // caller holds the mutex

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json data_ = nlohmann::json::object();
};

// Writes bytes to `path` through a temporary file in the same folder and a rename; mode 0600.
void write_file_atomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace pelgo::shell
