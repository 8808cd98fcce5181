/*
 * Derives the service's purpose keys from one 32-byte master key kept in the data directory.
 * load_or_create reads the master, or creates it on the first start, and runs HMAC-SHA-256 over a
 * fixed label for each purpose, so the same file gives the same keys after a restart.
 */
#include "core/secrets.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/crypto.hpp"

namespace pelgo::service {
namespace {
constexpr std::size_t kMasterKeySize = 32;

std::string read_or_create_master(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (in) {
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (key.size() != kMasterKeySize)
      throw std::runtime_error("the key file " + file.string() + " is damaged");
    return key;
  }
  std::string key = crypto::random_bytes(kMasterKeySize);
  // O_EXCL: two processes starting at once must not end up with different keys.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return read_or_create_master(file);
    throw std::runtime_error("cannot create the key file " + file.string());
  }
  // fsync comes before success is reported, since keys derived from a master that did not reach
  // the disk could not be derived again.
  bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write the key file " + file.string());
  return key;
}
}  // namespace

Secrets Secrets::load_or_create(const std::filesystem::path& data_dir) {
  std::string master = read_or_create_master(data_dir / "service.key");
  // The values fill the struct by position, so their order must follow the fields. Changing a
  // label changes that key and invalidates what was signed or sealed with it.
  return Secrets{
      crypto::hmac_sha256(master, "access-tokens"), crypto::hmac_sha256(master, "storage-addresses"),
      crypto::hmac_sha256(master, "refresh-handover"), crypto::hmac_sha256(master, "gallery-pins")};
}

}  // namespace pelgo::service
