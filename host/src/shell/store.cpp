/*
 * Keeps a JSON object in memory and mirrors it to one file. The constructor loads the file,
 * readers copy data out under the mutex, and each change rewrites the whole file through save()
 * while the lock is still held, so writes reach the disk in the order the changes were made.
 */
#include "shell/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pelgo::shell {

void write_file_atomically(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary file must be in the target's folder because rename cannot cross filesystems.
  // mkstemp replaces the X characters in this string, which then holds the real name.
  std::string tmp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(tmp.data());  // mkstemp creates the file with mode 0600
  if (fd < 0) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    // write may accept fewer bytes than asked: if 4 of 10 go through, the pointer moves by 4 and 6
    // remain. An interrupted call is simply repeated.
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  int err = errno;
  // Synced before the rename, so that the final name does not come to point at contents that never
  // reached the disk.
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno ? errno : err;
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(err));
  }
}

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  // A file that cannot be opened, as on a first run, leaves the store empty.
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions off, bad JSON yields a discarded value, which is not an object and takes the
  // branch below.
  auto parsed = nlohmann::json::parse(ss.str(), nullptr, false);
  if (parsed.is_object()) {
    data_ = std::move(parsed);
  } else if (!ss.str().empty()) {
    // Keep the unreadable file for inspection rather than silently overwriting it.
    std::error_code ec;
    std::filesystem::rename(file_, file_.string() + ".corrupt", ec);
    std::fprintf(stderr, "[store] %s was not a JSON object; kept it as %s.corrupt\n", file_.c_str(),
                 file_.c_str());
  }
}

std::optional<nlohmann::json> KeyValueStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = data_.find(key);
  if (it == data_.end()) return std::nullopt;
  return *it;
}

void KeyValueStore::set(const std::string& key, nlohmann::json value) {
  std::lock_guard lock(mutex_);
  // Memory changes before the file is written; an exception from save() reaches the caller.
  data_[key] = std::move(value);
  save();
}

bool KeyValueStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  bool existed = data_.erase(key) > 0;
  if (existed) save();
  return existed;
}

std::vector<std::string> KeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto it = data_.begin(); it != data_.end(); ++it) out.push_back(it.key());
  return out;
}

nlohmann::json KeyValueStore::entries() const {
  std::lock_guard lock(mutex_);
  return data_;
}

void KeyValueStore::clear() {
  std::lock_guard lock(mutex_);
  data_ = nlohmann::json::object();
  save();
}

// Must not lock, since the mutex is not recursive. Invalid UTF-8 in a string is written as
// replacement characters instead of making dump throw.
void KeyValueStore::save() const {
  write_file_atomically(file_, data_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace pelgo::shell
