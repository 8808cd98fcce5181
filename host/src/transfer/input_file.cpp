#include "transfer/input_file.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/args.hpp"

namespace pelgo::transfer {

std::string system_error_text(int err) { return std::system_category().message(err); }

InputFile::InputFile(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw CommandError("Failed to open file '" + path.string() + "': " + system_error_text(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    // close() may overwrite errno, so it is saved first. The descriptor is closed by hand because
    // a throwing constructor runs no destructor.
    int err = errno;
    ::close(fd_);
    throw CommandError("Failed to read metadata for '" + path.string() + "': " + system_error_text(err));
  }
  // The length at opening time; later changes to the file do not show here.
  size_ = static_cast<std::uint64_t>(st.st_size);
}

InputFile::~InputFile() { ::close(fd_); }

void InputFile::seek(std::uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
    throw CommandError("Failed to seek in '" + path_.string() + "': " + system_error_text(errno));
}

std::optional<std::size_t> InputFile::read_some(char* buf, std::size_t size, std::string& error) {
  for (;;) {
    ssize_t n = ::read(fd_, buf, size);
    // May be fewer bytes than asked for, so callers loop until 0.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    error = "error reading '" + path_.string() + "': " + system_error_text(errno);
    return std::nullopt;
  }
}

void InputFile::read_exact(char* buf, std::size_t size, const char* what) {
  auto fail = [&](const std::string& why) {
    return CommandError(std::string(what) + " '" + path_.string() + "': " + why);
  };
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw fail(system_error_text(errno));
    if (n == 0) throw fail("unexpected end of file");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace pelgo::transfer
