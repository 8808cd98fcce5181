#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace pelgo::media {

// A read-only view of a file's bytes, mapped rather than read: only the pages a reader
// touches come into memory, so reading a header costs the same for any file size.
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(addr_), size_}; }

 private:
  void* addr_ = nullptr;
  std::size_t size_ = 0;
};

// The whole file; failures throw MediaError with the system's text ("No such file or directory").
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path);

}  // namespace pelgo::media
