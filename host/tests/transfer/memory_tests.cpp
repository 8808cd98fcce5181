// Memory of whole-file transfers: a 2 GiB upload and a 2 GiB download each keep the process's
// resident memory within 32 MiB of where it started. Heavy: runs only with PELGO_HEAVY_TESTS=1
// (ctest -L heavy); it skips itself otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/testing/temp_dir.hpp"
#include "transfer/download_job.hpp"
#include "transfer/file_upload.hpp"
#include "transfer/loopback.hpp"

namespace pelgo::transfer {
namespace {

// Moves 2 GiB each way over loopback and checks that resident memory hardly grows, which only
// holds if the data is streamed in pieces. The transfer runs on the calling thread inside
// peak_growth while a second thread samples memory. The server shares the process, so its buffers
// count as well; its routes therefore discard what they receive and send one small block over and
// over.
constexpr std::uint64_t kSize = 2ULL << 30;
// 32 MiB is 1/64 of the transferred size, so buffering even a small share of the file exceeds it.
constexpr std::uint64_t kAllowedGrowth = 32ULL << 20;

std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0, resident = 0;
  // The first two fields of statm are total and resident size, both in pages; with 4,096-byte
  // pages, 1,000 resident pages give 4,096,000 bytes.
  statm >> pages >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The highest resident size seen while `run` works, minus the size before it started.
std::uint64_t peak_growth(const std::function<void()>& run) {
  const std::uint64_t before = resident_bytes();
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> peak{before};
  std::thread sampler([&] {
    while (!done) {
      // Only this thread writes the peak after its initial value, so the separate load and store
      // can't lose an update.
      peak = std::max(peak.load(), resident_bytes());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  run();
  // Has to come before the join, or the sampler would loop forever.
  done = true;
  sampler.join();
  return peak > before ? peak - before : 0;
}

class TransferMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* heavy = std::getenv("PELGO_HEAVY_TESTS");
    // A skip in SetUp also keeps the test body from running, so the server is never started or
    // used.
    if (!heavy || std::string(heavy) != "1") GTEST_SKIP() << "set PELGO_HEAVY_TESTS=1 to run";
    // Taking a ContentReader gets the body piece by piece; a plain handler would have it collected
    // in memory first.
    server.http().Put("/sink", [this](const httplib::Request&, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
      reader([this](const char*, std::size_t n) {
        received += n;
        return true;
      });
      res.status = 200;
    });
    server.http().Get("/source", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kSize, "application/octet-stream",
                               [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                 static const std::string block(256 * 1024, 'z');
                                 // length is what remains to be sent, so the minimum keeps the
                                 // last write within the announced size.
                                 return sink.write(block.data(), std::min<std::size_t>(length, block.size()));
                               });
    });
    server.start();
  }
  std::atomic<std::uint64_t> received{0};
  testing::TempDir dir;
  testing::LoopbackServer server;
};

TEST_F(TransferMemoryTest, TwoGibUploadStreamsFromDisk) {
  const auto file = dir / "big.bin";
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);  // sparse: no disk space needed
  ::close(fd);
  UploadResult result;
  std::uint64_t growth = peak_growth([&] {
    result = upload_file(upload_client(), {server.url("/sink"), file, "f", "video/mp4"});
  });
  EXPECT_TRUE(result.success) << result.error.value_or("");
  // Shows that the low growth did not come from an upload that stopped early.
  EXPECT_EQ(received, kSize);
  EXPECT_LT(growth, kAllowedGrowth) << "grew by " << (growth >> 20) << " MiB";
}

TEST_F(TransferMemoryTest, TwoGibDownloadStreamsToDisk) {
  testing::EventScope events;
  DownloadSummary summary;
  std::uint64_t growth = peak_growth([&] {
    summary = download_files(download_client(), "heavy", dir / "out", {{server.url("/source"), "big.bin"}});
  });
  EXPECT_EQ(summary.saved, 1u);
  EXPECT_EQ(std::filesystem::file_size(dir / "out" / "big.bin"), kSize);
  EXPECT_LT(growth, kAllowedGrowth) << "grew by " << (growth >> 20) << " MiB";
}

}  // namespace
}  // namespace pelgo::transfer
