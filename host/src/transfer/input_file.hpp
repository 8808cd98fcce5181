#pragma once
// A local file opened for reading, with the failure texts the upload commands share.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pelgo::transfer {

class InputFile {
 public:
  // Opens the file and reads its length; throws CommandError "Failed to open file '{}': {}"
  // or "Failed to read metadata for '{}': {}".
  explicit InputFile(const std::filesystem::path& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }
  // Throws CommandError "Failed to seek in '{}': {}".
  void seek(std::uint64_t offset);
  // Reads up to `size` bytes; 0 at the end of the file; nullopt with `error` set on failure.
  std::optional<std::size_t> read_some(char* buf, std::size_t size, std::string& error);
  // Fills `buf` completely; an early end or a read error throws CommandError "{what} '{}': {}".
  void read_exact(char* buf, std::size_t size, const char* what);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The system's text for an errno value.
std::string system_error_text(int err);

}  // namespace pelgo::transfer
