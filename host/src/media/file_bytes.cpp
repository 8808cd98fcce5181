/*
 * Loads a whole file into memory with plain POSIX calls and turns their failures into MediaError.
 * A guard closes the descriptor on each way out, including the throwing ones.
 */
#include "media/file_bytes.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/image.hpp"

namespace pelgo::media {

namespace {
// Larger sources are not photos; refusing them keeps one bad pick from taking all memory.
constexpr std::uint64_t kMaxFileBytes = 2ull << 30;

[[noreturn]] void fail_errno() { throw MediaError(std::strerror(errno)); }

struct Fd {
  int fd;
  ~Fd() { ::close(fd); }
};
}  // namespace

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path) {
  int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) fail_errno();
  Fd fd{raw};
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) fail_errno();
  // Opening a directory read-only succeeds, so it has to be refused here.
  if (S_ISDIR(st.st_mode)) throw MediaError(std::strerror(EISDIR));
  std::vector<std::uint8_t> out;
  if (S_ISREG(st.st_mode)) out.reserve(std::size_t(st.st_size));
  std::uint8_t buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the call before it read anything, so the read is simply repeated.
      if (errno == EINTR) continue;
      fail_errno();
    }
    if (n == 0) break;
    // Tested before the append, so a file of exactly 2 GiB still passes and one more byte is
    // refused.
    if (out.size() + std::size_t(n) > kMaxFileBytes) throw MediaError("file is larger than 2 GiB");
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

}  // namespace pelgo::media
