// Download jobs and single-address fetches over loopback HTTP.
#include <gtest/gtest.h>

#include <thread>

#include "core/args.hpp"
#include "base/testing/temp_dir.hpp"
#include "transfer/cancelled_jobs.hpp"
#include "transfer/download_job.hpp"
#include "transfer/fetch.hpp"
#include "transfer/file_names.hpp"
#include "transfer/loopback.hpp"

namespace pelgo::transfer {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackServer;
using testing::TempDir;

// Runs download jobs and single fetches against loopback routes that answer well, fail, break off,
// stall or trickle, then checks the summary, the progress events and what is left on disk. This
// helper returns sorted names because directory iteration has no fixed order, and since it lists
// everything, a leftover part file would make a comparison fail. The fixture registers its routes
// before starting the server, and TearDown wakes a stalled handler before the members are
// destroyed. The naming rules are also tested on their own, without a server.
std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class TransferDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The number in the path sets both the length and the seed: /files/3 gives 50,003 bytes of
    // pattern 3, so a file saved under the wrong name is noticed by size or content.
    server.http().Get(R"(/files/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(testing::pattern_bytes(50'000 + std::stoi(req.matches[1]), std::stoi(req.matches[1])),
                      "image/jpeg");
    });
    server.http().Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<Error>NoSuchKey</Error>", "application/xml");
    });
    server.http().Get("/error", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    // Sends half of what it announced, then drops the connection.
    server.http().Get("/drop", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(200'000, "image/jpeg",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // Offsets 0 and 50,000 send 50,000 bytes each; at 100,000 the
                                 // false return makes cpp-httplib break off the response.
                                 if (offset >= 100'000) return false;
                                 std::string chunk(50'000, 'x');
                                 return sink.write(chunk.data(), chunk.size());
                               });
    });
    // Sends a little, then falls silent until the test ends.
    server.http().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(200'000, "image/jpeg",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write("abcd", 4);
                                 std::unique_lock lock(stall_mutex);
                                 // The predicate covers a spurious wakeup and also a release that
                                 // happened before this handler began to wait.
                                 stall_cv.wait(lock, [this] { return stall_released; });
                                 return false;
                               });
    });
    // A slow body: many small pieces, so a job is still reading it when it is cancelled.
    server.http().Get(R"(/slow/(\d+))", [](const httplib::Request&, httplib::Response& res) {
      // 400,000 bytes in pieces of 10,000 take 40 calls, so with the sleep a full body needs at
      // least 400 ms.
      res.set_content_provider(400'000, "image/jpeg", [](std::size_t, std::size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string chunk(10'000, 'y');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    server.start();
  }
  void TearDown() override {
    {
      // The flag changes under the mutex so that a handler between its check and its sleep can't
      // miss the notification.
      std::lock_guard lock(stall_mutex);
      stall_released = true;
    }
    stall_cv.notify_all();
  }
  DownloadItem item(const std::string& path, const std::string& name) { return {server.url(path), name}; }

  // These stall members are declared before the server and so destroyed after it, because the
  // /stall handler uses them from a server thread.
  std::mutex stall_mutex;
  std::condition_variable stall_cv;
  bool stall_released = false;
  TempDir dir;
  LoopbackServer server;
  testing::EventScope events;
};

TEST_F(TransferDownloadTest, OneMissingAmongFive) {
  std::vector<DownloadItem> items;
  for (int i = 0; i < 5; ++i)
    items.push_back(i == 2 ? item("/missing", "gone.jpg")
                           : item("/files/" + std::to_string(i), "p" + std::to_string(i) + ".jpg"));
  DownloadSummary s = download_files(download_client(), "job-five", dir / "out", items);
  EXPECT_EQ(s.saved, 4u);
  // Failures are reported by the item's file name, not by its address.
  EXPECT_EQ(s.failed, std::vector<std::string>{"gone.jpg"});
  EXPECT_FALSE(s.cancelled);
  EXPECT_EQ(folder_names(dir / "out"), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p3.jpg", "p4.jpg"}));
  EXPECT_TRUE(testing::read_file(dir / "out" / "p3.jpg") == testing::pattern_bytes(50'003, 3));
  auto recorded = events->events();
  // Five events for four saved files: the failed item counts as completed too. The check is fatal
  // because the loop below indexes the list.
  ASSERT_EQ(recorded.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(recorded[i].name, "download-progress");
    EXPECT_EQ(recorded[i].payload, (Json{{"job_id", "job-five"}, {"completed", i + 1}, {"total", 5}}));
  }
}

TEST_F(TransferDownloadTest, NamesAreReservedInItemOrder) {
  // This file holds the name a.jpg before the job starts, so the two items that ask for it get "a
  // (1).jpg" and "a (2).jpg". The sizes below, 400,000 and 50,007, prove which item got which
  // name.
  testing::write_file(dir / "out" / "a.jpg", "already here");
  // The first item is slow, so the second finishes first; names still follow item order.
  DownloadSummary s =
      download_files(download_client(), "job-names", dir / "out",
                     {item("/slow/1", "a.jpg"), item("/files/7", "a.jpg"), item("/files/8", "../x:y?.jpg"),
                      item("/files/9", ".."), item("/empty", "e")});
  EXPECT_EQ(s.saved, 5u);
  EXPECT_EQ(folder_names(dir / "out"),
            (std::vector<std::string>{"-x-y-.jpg", "a (1).jpg", "a (2).jpg", "a.jpg", "e", "file"}));
  EXPECT_EQ(fs::file_size(dir / "out" / "a (1).jpg"), 400'000u);
  EXPECT_EQ(fs::file_size(dir / "out" / "a (2).jpg"), 50'007u);
  EXPECT_EQ(testing::read_file(dir / "out" / "a.jpg"), "already here");
  // An empty body is a valid download here and leaves a file of 0 bytes, whereas fetch_bytes
  // treats it as an error.
  EXPECT_EQ(fs::file_size(dir / "out" / "e"), 0u);
}

TEST_F(TransferDownloadTest, FaultsFailTheirItemAndLeaveNoPartFile) {
  ClientSettings client = download_client();
  // Bounds the wait on /stall, which sends four bytes and then nothing until TearDown.
  client.read_timeout = std::chrono::milliseconds(300);
  std::string closed;
  {
    // The listener lives only for this block. Once it is gone, its address points at a port where
    // nothing listens, which gives the refused connection.
    testing::RawListener gone(testing::RawListener::Mode::kSilent);
    closed = gone.url("/x");
  }
  DownloadSummary s = download_files(client, "job-faults", dir / "out",
                                     {item("/drop", "drop.jpg"),
                                      item("/stall", "stall.jpg"),
                                      item("/error", "error.jpg"),
                                      {closed, "refused.jpg"},
                                      {"ftp://127.0.0.1/x", "ftp.jpg"},
                                      item("/files/1", "ok.jpg")});
  EXPECT_EQ(s.saved, 1u);
  std::vector<std::string> failed = s.failed;
  // Items can finish in a different order than they were given, so the failures are sorted before
  // comparing.
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed,
            (std::vector<std::string>{"drop.jpg", "error.jpg", "ftp.jpg", "refused.jpg", "stall.jpg"}));
  EXPECT_EQ(folder_names(dir / "out"), std::vector<std::string>{"ok.jpg"});
}

TEST_F(TransferDownloadTest, CancellationMidJobKeepsSavedFilesAndRemovesPartFiles) {
  const std::string job = "job-cancel";
  std::vector<DownloadItem> items{item("/files/1", "first.jpg")};
  for (int i = 0; i < 9; ++i)
    items.push_back(item("/slow/" + std::to_string(i), "slow" + std::to_string(i) + ".jpg"));
  // Cancel as soon as the first file is saved, while the slow ones are being written.
  events->on_event = [&](const testing::RecordedEvent&) { cancelled_jobs::insert(job); };
  DownloadSummary s = download_files(download_client(), job, dir / "out", items);
  EXPECT_TRUE(s.cancelled);
  EXPECT_EQ(s.saved, 1u);
  // Items stopped by the cancellation count neither as saved nor as failed.
  EXPECT_TRUE(s.failed.empty());
  EXPECT_EQ(folder_names(dir / "out"), std::vector<std::string>{"first.jpg"});
  // One event per item, the cancelled ones included: 1 + 9 = 10.
  EXPECT_EQ(events->events().size(), 10u);
  // The job took its id out of the set: the same id runs normally next time.
  events->on_event = nullptr;
  EXPECT_FALSE(download_files(download_client(), job, dir / "again", {item("/files/2", "b.jpg")}).cancelled);
}

TEST_F(TransferDownloadTest, UncreatableFolderFailsTheCall) {
  // A regular file stands where a parent folder is needed, so the folder can't be created. That
  // ends the call with an exception before any item is reported, instead of marking each item as
  // failed.
  testing::write_file(dir / "plain-file", "x");
  try {
    download_files(download_client(), "job-folder", dir / "plain-file" / "sub", {item("/files/1", "a.jpg")});
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()), "Couldn't open that folder: Not a directory");
  }
  EXPECT_TRUE(events->events().empty());
}

TEST(TransferFileNames, SanitizingTable) {
  // Forbidden and control characters turn into "-", leading dots and surrounding blanks go, and an
  // empty remainder becomes "file". For "../x:y?.jpg" the dots are dropped and the slash, colon
  // and question mark are replaced, giving "-x-y-.jpg". Blanks include U+00A0 and U+3000, and the
  // two-byte control character U+0085 becomes a single "-". Its literal is split because "c1"
  // would otherwise be read as more hex digits of the escape.
  const std::pair<const char*, const char*> cases[] = {
      {"../x:y?.jpg", "-x-y-.jpg"},
      {"..", "file"},
      {"", "file"},
      {"   ", "file"},
      {"a\"b%c*d/e:f<g>h?i\\j|k.jpg", "a-b-c-d-e-f-g-h-i-j-k.jpg"},
      {"tab\there\x7f.jpg", "tab-here-.jpg"},
      {"\xC2\x85"
       "c1.jpg",
       "-c1.jpg"},
      {"\xC2\xA0 ...hidden.jpg \xE3\x80\x80", "hidden.jpg"},
      {"Ünïcødé 写真.JPG", "Ünïcødé 写真.JPG"},
      {"photo", "photo"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(sanitize_file_name(in), out) << in;
}

TEST(TransferFileNames, ReservationsAndPartFiles) {
  TempDir dir;
  fs::create_directories(dir / "photo");  // a folder counts as taken too
  NameReservations names(dir.path());
  EXPECT_EQ(names.reserve("photo"), dir / "photo (1)");
  // Nothing was created on disk since the previous call, so "photo (1)" is skipped only because
  // the reservations remember the names they gave out.
  EXPECT_EQ(names.reserve("photo"), dir / "photo (2)");
  EXPECT_EQ(names.reserve("x.tar.gz"), dir / "x.tar.gz");
  // The number goes before the last extension only.
  EXPECT_EQ(names.reserve("x.tar.gz"), dir / "x.tar (1).gz");
  // The suffix is added to the full name rather than replacing the extension, so photo.jpg and
  // photo get different part files.
  EXPECT_EQ(part_file_path(dir / "photo.jpg"), dir / "photo.jpg.part");
  EXPECT_EQ(part_file_path(dir / "photo"), dir / "photo.part");
}

TEST_F(TransferDownloadTest, FetchBytesTable) {
  EXPECT_TRUE(fetch_bytes(server.url("/files/4")) == testing::pattern_bytes(50'004, 4));
  // Messages are compared as prefixes, since some end in a detail that is not fixed here. Their
  // wording separates a request that failed from a body that broke off after the response had
  // begun.
  const std::pair<std::string, std::string> failures[] = {
      {server.url("/empty"), "Empty response for '" + server.url("/empty") + "'"},
      {server.url("/missing"), "Request failed for '" + server.url("/missing") + "': HTTP 404 Not Found"},
      {server.url("/drop"), "Read body failed for '" + server.url("/drop") + "': "},
      {"file:///etc/passwd", "Request failed for 'file:///etc/passwd': "},
  };
  for (const auto& [url, message] : failures) {
    try {
      fetch_bytes(url);
      ADD_FAILURE() << url;
    } catch (const CommandError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(message)) << e.what();
    }
  }
}

}  // namespace
}  // namespace pelgo::transfer
