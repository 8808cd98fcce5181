/*
 * Loads a file fully into a byte vector, or writes one out, with direct system calls. Both
 * directions refuse a NUL in the path first, retry reads and writes interrupted by a signal,
 * continue after short transfers, and turn failures into `CommandError` through two small helpers
 * that do not return.
 */
#include "files/whole_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/args.hpp"
#include "base/unique_fd.hpp"
#include "files/posix_text.hpp"

namespace pelgo::files {
namespace {

[[noreturn]] void read_failed(const std::string& path, std::string_view why) {
  throw CommandError("Failed to read '" + path + "': " + std::string(why));
}

[[noreturn]] void write_failed(std::string_view why) {
  throw CommandError("Failed to write file: " + std::string(why));
}

}  // namespace

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
  if (has_nul(path)) read_failed(path, kNulPathText);
  // Non-blocking so that opening a pipe without a writer cannot hang the command.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) read_failed(path, system_error_text(errno));
  // Checked on the open descriptor, not the path, so the answer is about the very file that is
  // read.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) read_failed(path, system_error_text(errno));
  // Opening a folder read-only succeeds, so the error has to be supplied here.
  if (S_ISDIR(st.st_mode)) read_failed(path, system_error_text(EISDIR));
  if (!S_ISREG(st.st_mode)) read_failed(path, "not a regular file");

  // The spare byte lets the read that finds the end fit without growing: 10 bytes get a buffer of
  // 11, and the second read returns 0.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t used = 0;
  // Growing first keeps the requested length above 0; a zero-length read would look like the end
  // of the file.
  for (;;) {
    // Read to the end even when the file grew (or reports no size, as /proc files do).
    if (used == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
    ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      read_failed(path, system_error_text(errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used == 0) throw CommandError("Empty file '" + path + "'");
  bytes.resize(used);
  return bytes;
}

void write_binary_file(const std::string& path, const std::vector<std::uint8_t>& data) {
  if (has_nul(path)) write_failed(kNulPathText);
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw CommandError("Failed to create folder: " + ec.message());
  }
  // O_NONBLOCK keeps a pipe without a reader from hanging the open; it is cleared right after.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!fd) write_failed(system_error_text(errno));
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      write_failed(system_error_text(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  // Closed by hand because a write error may surface only here; `release` gives up ownership, so
  // the descriptor is not closed twice.
  if (::close(fd.release()) != 0) write_failed(system_error_text(errno));
}

}  // namespace pelgo::files
