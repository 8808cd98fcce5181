// The export limiter, the worker time limit and the watermark font's one-time loading. Stalled
// decodes are real: the source is a named pipe that no one writes until the test says so.
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/timed_task.hpp"
#include "media_fixture.hpp"
#include "test_images.hpp"

namespace pelgo::media::testing {
namespace {

using namespace std::chrono_literals;
using MediaLimits = MediaCommands;

// Opening a pipe's write end without blocking succeeds only while a reader has it open, which
// here means an export is inside its decode.
int open_writer(const std::string& fifo) { return ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); }

// Lets every reader of the pipes finish: each one reads end-of-file.
void release_all(const std::vector<std::string>& fifos, const std::atomic<bool>& done) {
  while (!done) {
    for (const auto& f : fifos)
      if (int fd = open_writer(f); fd >= 0) ::close(fd);
    std::this_thread::sleep_for(5ms);
  }
}

TEST_F(MediaLimits, TwelveExportsNeverRunMoreThanSixAtOnce) {
  set_task_time_limit(60s);
  const char* commands[] = {"compress_to_temp", "compress_proof_to_temp", "make_renditions_to_temp"};
  std::vector<std::string> fifos;
  for (int i = 0; i < 12; ++i) {
    fifos.push_back(file("stall" + std::to_string(i) + ".jpg"));
    ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
  }
  std::vector<Outcome> results(12);
  std::vector<std::thread> calls;
  for (int i = 0; i < 12; ++i)
    calls.emplace_back([&, i] { results[i] = call(commands[i % 3], export_args(fifos[i])); });

  std::vector<int> held(12, -1);
  std::vector<bool> released(12, false);
  int peak = 0, finished = 0;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (finished < 12 && std::chrono::steady_clock::now() < give_up) {
    // Collect the decodes that have started; hold them stalled.
    for (int i = 0; i < 12; ++i)
      if (!released[i] && held[i] < 0) held[i] = open_writer(fifos[i]);
    int active = 0;
    for (int i = 0; i < 12; ++i) active += held[i] >= 0;
    peak = std::max(peak, active);
    if (active == 6 || (active > 0 && finished + active == 12)) {
      // A seventh must not start while six are stalled.
      std::this_thread::sleep_for(100ms);
      for (int i = 0; i < 12; ++i)
        if (!released[i] && held[i] < 0)
          EXPECT_LT(open_writer(fifos[i]), 0) << "export " << i << " started as a seventh";
      for (int i = 0; i < 12; ++i)
        if (held[i] >= 0) {
          ::close(held[i]);
          held[i] = -1;
          released[i] = true;
          ++finished;
        }
    }
    std::this_thread::sleep_for(5ms);
  }
  for (auto& t : calls) t.join();
  EXPECT_EQ(peak, 6);
  EXPECT_EQ(finished, 12);
  for (const auto& r : results) {
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error().find("file is empty"), std::string::npos) << r.error();
  }
}

TEST_F(MediaLimits, StalledDecodeTimesOutWithTheCommandsText) {
  set_task_time_limit(300ms);
  const std::string p = file("stalled.jpg");
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  EXPECT_EQ(fails("compress_to_temp", export_args(p)), "Compression timed out for '" + p + "'");
  EXPECT_EQ(fails("compress_proof_to_temp", {{"filePath", p}}),
            "Proof compression timed out for '" + p + "'");
  EXPECT_EQ(fails("make_renditions_to_temp", {{"filePath", p}}),
            "Rendition generation timed out for '" + p + "'");

  // The timed-out calls gave their permits back: six more stalls still each get one.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(fails("compress_to_temp", export_args(p)), "Compression timed out for '" + p + "'");
  set_task_time_limit(60s);
  write_png(file("fine.png"), gradient(40, 30));
  ok("compress_to_temp", export_args(file("fine.png")));

  std::thread releaser(release_all, std::vector<std::string>{p}, std::cref(done));
  std::this_thread::sleep_for(200ms);
  done = true;
  releaser.join();
}

TEST(MediaWorker, FailureDeathAndTimeOutAreTold) {
  set_task_time_limit(60s);
  auto failed = run_with_time_limit<int>([]() -> int { throw MediaError("bad pixels"); });
  EXPECT_EQ(failed.end, TimedOutcome<int>::End::Failed);
  EXPECT_EQ(failed.message, "bad pixels");
  auto died = run_with_time_limit<int>([]() -> int { throw std::logic_error("index out of range"); });
  EXPECT_EQ(died.end, TimedOutcome<int>::End::Panicked);
  EXPECT_EQ(died.message, "index out of range");
  EXPECT_EQ(run_with_time_limit<int>([] { return 7; }).value, 7);

  set_task_time_limit(50ms);
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto slow = run_with_time_limit<int>([release] {
    while (!*release) std::this_thread::sleep_for(5ms);
    return 1;
  });
  EXPECT_EQ(slow.end, TimedOutcome<int>::End::TimedOut);
  EXPECT_FALSE(slow.value);
  *release = true;  // the abandoned worker ends on its own
}

// Stderr of `run`, read back from a file.
template <class F>
std::string stderr_of(const std::filesystem::path& file, F run) {
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, 2);
  ::close(fd);
  run();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  return pelgo::testing::read_file(file);
}

// The font loads once per process, so these run in a fresh process each ("threadsafe" death
// tests start the test binary again instead of forking a threaded one).
TEST_F(MediaLimits, MissingFontIsReportedOnceAndExportsGoOnWithoutWatermark) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("PELGO_WATERMARK_FONT", "/nonexistent/fonts/Bold.ttf", 1);
        write_png(file("photo.png"), gradient(300, 200));
        Json marked;
        const std::string err = stderr_of(dir / "stderr.txt", [&] {
          marked = call("compress_to_temp", export_args(file("photo.png"), 0, 90, true, true)).value;
          call("compress_to_temp", export_args(file("photo.png"), 0, 90, true, false));
        });
        const Json plain =
            call("compress_to_temp", export_args(file("photo.png"), 0, 90, false, false)).value;
        const std::string line =
            "[watermark] System font not found at '/nonexistent/fonts/Bold.ttf': No such file or directory\n";
        std::size_t count = 0;
        for (auto at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++count;
        const bool same = pelgo::testing::read_file(marked["temp_path"].get<std::string>()) ==
                          pelgo::testing::read_file(plain["temp_path"].get<std::string>());
        std::fprintf(stderr, "count=%zu same=%d\n", count, int(same));
        std::exit(count == 1 && same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "count=1 same=1");
}

TEST_F(MediaLimits, UnparsableFontIsReportedAndSkipped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pelgo::testing::write_file(dir / "fake.ttf", "not a font at all");
        ::setenv("PELGO_WATERMARK_FONT", file("fake.ttf").c_str(), 1);
        write_png(file("photo.png"), gradient(300, 200));
        const bool ok1 = call("compress_to_temp", export_args(file("photo.png"), 0, 90, true, false)).ok;
        std::exit(ok1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "\\[watermark\\] Failed to parse system font: ");
}

}  // namespace
}  // namespace pelgo::media::testing
