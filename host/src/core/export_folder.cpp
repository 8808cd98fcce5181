/*
 * Finds or makes the private export folder and writes new files into it. The folder in the
 * temporary directory is tried first, then the one in the runtime directory; make_private applies
 * the same checks to both and returns the reason for a refusal, which path collects into its
 * exception.
 */
#include "core/export_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/paths.hpp"
#include "base/unique_fd.hpp"

namespace pelgo::export_folder {
namespace {

// Empty when `dir` is (now) a private folder of this user; otherwise the reason it is not.
std::string make_private(const std::filesystem::path& dir) {
  const std::string quoted = "'" + dir.string() + "'";
  if (::mkdir(dir.c_str(), 0700) == 0) {
    // The umask may have taken more than we asked for; never less.
    if (::chmod(dir.c_str(), 0700) != 0)
      return "cannot set the mode of " + quoted + ": " + std::strerror(errno);
  } else if (errno != EEXIST) {
    return "cannot create " + quoted + ": " + std::strerror(errno);
  }
  struct stat st {};
  // The checks also run on a folder that already existed. lstat looks at the name itself; stat
  // would follow a link and describe its target, so the link test below could not work.
  if (::lstat(dir.c_str(), &st) != 0) return "cannot inspect " + quoted + ": " + std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return quoted + " is a link";
  if (!S_ISDIR(st.st_mode)) return quoted + " is not a folder";
  if (st.st_uid != ::geteuid()) return quoted + " belongs to another user";
  // The mode must match exactly: 0750 is refused, and so is 0500. Bits above 0777 are not
  // compared.
  if ((st.st_mode & 0777) != 0700) return quoted + " is open to other users";
  return {};
}

}  // namespace

std::filesystem::path path() {
  const auto shared = paths::temp_dir() / kName;
  const std::string refused = make_private(shared);
  if (refused.empty()) return shared;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/')
    throw std::runtime_error(refused + ", and there is no $XDG_RUNTIME_DIR to use instead");
  const auto own = std::filesystem::path(runtime) / kName;
  if (const std::string also = make_private(own); !also.empty())
    throw std::runtime_error(refused + ", and " + also);
  return own;
}

std::string write_new_file(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  // O_EXCL makes the open fail when the name exists, a link included, so an existing file is left
  // untouched.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::strerror(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop continues from done; an interrupted call
    // is repeated.
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::strerror(errno);
    done += static_cast<std::size_t>(n);
  }
  // Closed by hand because some file systems report a failed write only at close.
  if (::close(fd.release()) != 0) return std::strerror(errno);
  return {};
}

}  // namespace pelgo::export_folder
