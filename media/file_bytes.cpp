#include "media/file_bytes.hpp"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/unique_fd.hpp"
#include "media/image.hpp"

namespace pelgo::media {

namespace {
// Larger sources are not photos; refusing them keeps one bad pick from taking all memory.
constexpr std::uint64_t kMaxFileBytes = 2ull << 30;

[[noreturn]] void fail_errno() { throw MediaError(std::strerror(errno)); }

// Opens a source for reading; folders are refused with the system's own wording.
UniqueFd open_source(const std::filesystem::path& path, struct stat& st) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) fail_errno();
  if (::fstat(fd.get(), &st) != 0) fail_errno();
  if (S_ISDIR(st.st_mode)) throw MediaError(std::strerror(EISDIR));
  return fd;
}
}  // namespace

MappedFile::MappedFile(const std::filesystem::path& path) {
  struct stat st {};
  const UniqueFd fd = open_source(path, st);
  if (!S_ISREG(st.st_mode)) throw MediaError("not a regular file");
  size_ = std::size_t(st.st_size);
  if (size_ == 0) return;
  addr_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  if (addr_ == MAP_FAILED) {
    addr_ = nullptr;
    fail_errno();
  }
}

MappedFile::~MappedFile() {
  if (addr_) ::munmap(addr_, size_);
}

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path) {
  struct stat st {};
  const UniqueFd fd = open_source(path, st);
  // Read straight into the result; pipes and other streams grow it as they go.
  std::vector<std::uint8_t> out;
  std::size_t used = 0;
  if (S_ISREG(st.st_mode)) {
    if (std::uint64_t(st.st_size) > kMaxFileBytes) throw MediaError("file is larger than 2 GiB");
    out.resize(std::size_t(st.st_size) + 1);  // one spare byte detects a file still growing
  }
  for (;;) {
    if (used == out.size()) {
      if (out.size() >= kMaxFileBytes) throw MediaError("file is larger than 2 GiB");
      out.resize(std::max<std::size_t>(out.size() * 2, 1 << 16));
    }
    const ssize_t n = ::read(fd.get(), out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_errno();
    }
    if (n == 0) break;
    used += std::size_t(n);
  }
  out.resize(used);
  return out;
}

}  // namespace pelgo::media
