// 1 GiB through presigned storage against the service as its own process, checking that
// the body is streamed: the process's peak resident memory must stay far below the size.
// Runs only with PELGO_HEAVY_TESTS=1 (ctest -L heavy).
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "support/test_service.hpp"

// Runs the service as a child process, sends 1 GiB up and back down through presigned paths, and
// reads the child's peak memory from /proc. The child starts first, because the line it prints
// carries the port the client needs. One 1 MiB block both feeds the upload and checks the
// download, so the test needs no full copy of the body. The child is stopped when its wrapper
// leaves scope, also after a failed assertion.
extern char** environ;

namespace pelgo::service::testing {
namespace {

constexpr std::size_t kSize = 1ull << 30;

class ServiceProcess {
 public:
  explicit ServiceProcess(const std::filesystem::path& data_dir) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Kept in a named string so that the pointer in argv stays valid until posix_spawn has
    // returned.
    std::string dir = data_dir.string();
    const char* argv[] = {PELGO_SERVICE_BINARY, "--data-dir", dir.c_str(), "--test-control", nullptr};
    int rc =
        posix_spawn(&pid_, PELGO_SERVICE_BINARY, &actions, nullptr, const_cast<char* const*>(argv), environ);
    // The parent's copy of the write end has to go before the read loop: while it stays open, a
    // child that exits without printing would leave the read waiting forever.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) throw std::runtime_error("cannot start pelgo-service");
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos)
      throw std::runtime_error("unexpected start line: " + line);
    port_ = std::stoi(line.substr(colon + 1));
  }
  ~ServiceProcess() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int port() const { return port_; }
  // Peak resident set size so far, in KiB.
  long peak_rss_kib() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    long value = -1;
    while (status >> key) {
      if (key == "VmHWM:") {
        status >> value;
        break;
      }
    }
    return value;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(HeavyTest, OneGibibyteIsStreamedThroughStorageWithBoundedMemory) {
  if (!std::getenv("PELGO_HEAVY_TESTS")) GTEST_SKIP() << "set PELGO_HEAVY_TESTS=1 to run";
  TempDir dir;
  ServiceProcess service(dir.path());
  httplib::Client c("127.0.0.1", service.port());
  c.set_read_timeout(120, 0);
  c.set_write_timeout(120, 0);
  auto presign = [&](const std::string& method) {
    auto r = c.Post("/__test/presign", Json{{"method", method}, {"key", "big/video.mov"}}.dump(),
                    "application/json");
    return Json::parse(r->body)["path"].get<std::string>();
  };
  long before = service.peak_rss_kib();

  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
  auto put = c.Put(
      presign("PUT"), kSize,
      [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // Stops at the end of the block so the pattern carries on across calls: at offset 1048000
        // at most 576 bytes are sent, and the next call starts at the block's first byte.
        std::size_t n = std::min(length, block.size() - offset % block.size());
        return sink.write(block.data() + offset % block.size(), n);
      },
      "video/quicktime");
  ASSERT_TRUE(put);
  ASSERT_EQ(put->status, 200);
  long after_put = service.peak_rss_kib();

  std::size_t got = 0;
  bool same = true;
  auto get = c.Get(presign("GET"), [&](const char* data, std::size_t n) {
    // Samples one byte in 4093 to keep the check cheap; got + i is the position in the whole body,
    // whatever size the chunks arrive in.
    for (std::size_t i = 0; i < n && same; i += 4093) same = data[i] == block[(got + i) % block.size()];
    got += n;
    return true;
  });
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(get->get_header_value("Content-Length"), std::to_string(kSize));
  EXPECT_EQ(got, kSize);
  EXPECT_TRUE(same);
  long peak = service.peak_rss_kib();
  std::printf(
      "[heavy] service peak RSS: %ld KiB at start, %ld KiB after 1 GiB PUT, %ld KiB after 1 GiB GET\n",
      before, after_put, peak);
  // The peak only rises, so this last reading covers both transfers. The limit is 64 MiB, a
  // sixteenth of the body.
  EXPECT_LT(peak, 64 * 1024) << "the service held far more than a streaming buffer";
}

}  // namespace
}  // namespace pelgo::service::testing
