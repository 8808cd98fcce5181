/*
 * Downloads a list of files concurrently, each into a part file that gets its final name once it
 * is complete. download_files() reserves all names, then run_transfers() takes each item's request
 * from start() and calls back when it is over, where finish() settles the outcome. In between, the
 * sink installed by start() writes the chunks as they arrive. Cancellation is a shared job id,
 * looked up before each item and at each chunk of a successful answer.
 */
#include "transfer/download_job.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "core/args.hpp"
#include "core/events.hpp"
#include "transfer/cancelled_jobs.hpp"
#include "transfer/file_names.hpp"
#include "transfer/http_status.hpp"
#include "transfer/input_file.hpp"
#include "transfer/transfer_queue.hpp"

namespace pelgo::transfer {
namespace {

// Doubles as the marker that keeps cancelled items out of both the saved count and the failed
// list.
constexpr const char* kCancelled = "cancelled";

// One item: its request, its part file while it is written, and how it ended.
class ItemTransfer {
 public:
  ItemTransfer(const DownloadItem& item, std::filesystem::path final_path)
      : item_(item), final_path_(std::move(final_path)), part_path_(part_file_path(final_path_)) {}
  // Closes and deletes a part file left open when an exception unwinds the job before finish()
  // ran.
  ~ItemTransfer() { discard_part(); }

  // The request to run, or nullptr when the job was cancelled before this item started.
  Exchange* start(const ClientSettings& client, const std::string& job_id) {
    if (cancelled_jobs::contains(job_id)) {
      outcome_ = kCancelled;
      return nullptr;
    }
    exchange_ = std::make_unique<Exchange>(item_.url, client);
    // The sink keeps this and a reference to job_id, so the item must stay at its address and
    // job_id must outlive the request. download_files() ensures both by holding the items through
    // unique_ptr until the job ends.
    exchange_->set_sink([this, &job_id](std::string_view chunk, std::string& error) {
      if (!is_success(exchange_->status())) return false;  // judged by its status once it ends
      if (cancelled_jobs::contains(job_id)) {
        cancelled_ = true;
        return false;
      }
      // The part file is opened at the first accepted chunk, so an error answer such as a 404
      // never creates one.
      if (!open_part(error)) return false;
      return write_all(chunk, error);
    });
    return exchange_.get();
  }

  // Turns the finished request into the item's outcome: saved, or an error text.
  void finish() {
    // start() returned no request, and its cancelled outcome stands.
    if (!exchange_) return;
    // The status and cancelled_ come before ok(), because in both cases the sink itself stopped
    // the request and a general error text would hide the reason.
    if (exchange_->head_received() && !is_success(exchange_->status())) {
      outcome_ = "HTTP " + status_text(exchange_->status());
    } else if (cancelled_) {
      outcome_ = kCancelled;
    } else if (!exchange_->ok()) {
      outcome_ = exchange_->error_text();
    } else {
      std::string error;
      // Opening again does nothing if the sink already did it. For a successful answer with an
      // empty body it creates the file, so an empty file is saved. The first step that fails sets
      // the error and skips the rest.
      if (open_part(error) && close_part(error) && rename_part(error))
        outcome_.reset();
      else
        outcome_ = error;
    }
    exchange_.reset();
    if (outcome_) discard_part();
  }

  const std::optional<std::string>& outcome() const { return outcome_; }
  const std::string& file_name() const { return item_.file_name; }

 private:
  bool open_part(std::string& error) {
    if (fd_ >= 0) return true;
    // O_TRUNC empties a leftover part file of the same name, so old bytes can't end up behind the
    // new ones.
    fd_ = ::open(part_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
      error = system_error_text(errno);
    else
      part_created_ = true;
    return fd_ >= 0;
  }
  bool write_all(std::string_view chunk, std::string& error) {
    while (!chunk.empty()) {
      ssize_t n = ::write(fd_, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = system_error_text(errno);
        return false;
      }
      // write() may accept less than it was given: if it takes 5000 of 8192 bytes, the loop goes
      // on with the remaining 3192.
      chunk.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool close_part(std::string& error) {
    int rc = ::close(fd_);
    // Cleared even when close() fails, so that discard_part() doesn't close a number that another
    // thread may have received meanwhile.
    fd_ = -1;
    if (rc != 0) error = system_error_text(errno);
    return rc == 0;
  }
  bool rename_part(std::string& error) {
    std::error_code ec;
    std::filesystem::rename(part_path_, final_path_, ec);
    if (ec)
      error = ec.message();
    else
      part_created_ = false;
    return !ec;
  }
  void discard_part() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (part_created_) ::unlink(part_path_.c_str());
    part_created_ = false;
  }

  const DownloadItem& item_;
  std::filesystem::path final_path_;
  std::filesystem::path part_path_;
  std::unique_ptr<Exchange> exchange_;
  int fd_ = -1;
  // True from opening the part file until its rename, so discard_part() deletes only a file that
  // this item opened.
  bool part_created_ = false;
  bool cancelled_ = false;
  std::optional<std::string> outcome_;
};

void report_progress(const std::string& job_id, std::uint64_t completed, std::uint64_t total) {
  try {
    events().broadcast("download-progress", {{"job_id", job_id}, {"completed", completed}, {"total", total}});
  } catch (const std::exception&) {
    // Progress is advisory; the job goes on without it.
  }
}

}  // namespace

const ClientSettings& download_client() {
  // Built once, on first use. Copies of these settings share the one pool through its shared_ptr.
  static const ClientSettings client = [] {
    ClientSettings s;
    s.connect_timeout = std::chrono::seconds(20);
    s.read_timeout = std::chrono::seconds(60);
    s.follow_redirects = true;
    s.pool = std::make_shared<ConnectionPool>();
    return s;
  }();
  return client;
}

DownloadSummary download_files(const ClientSettings& client, const std::string& job_id,
                               const std::filesystem::path& folder, const std::vector<DownloadItem>& items) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw CommandError("Couldn't open that folder: " + ec.message());

  // Every final path is fixed before the first transfer, so names follow item order.
  NameReservations names(folder);
  std::vector<std::unique_ptr<ItemTransfer>> transfers;
  transfers.reserve(items.size());
  for (const auto& item : items)
    transfers.push_back(std::make_unique<ItemTransfer>(item, names.reserve(item.file_name)));

  DownloadSummary summary;
  std::uint64_t completed = 0;
  run_transfers(
      transfers.size(), kDownloadsInFlight,
      [&](std::size_t i) { return transfers[i]->start(client, job_id); },
      [&](std::size_t i) {
        ItemTransfer& t = *transfers[i];
        t.finish();
        // Failed items count too: 5 items with 1 failure end at 5 of 5, with 4 saved.
        ++completed;
        if (!t.outcome()) {
          ++summary.saved;
        } else if (*t.outcome() != kCancelled) {
          std::fprintf(stderr, "[download] %s: %s\n", t.file_name().c_str(), t.outcome()->c_str());
          summary.failed.push_back(t.file_name());
        }
        report_progress(job_id, completed, transfers.size());
      });
  // Removed only after the last transfer, since the items look the id up until then. A request
  // that comes after the last file was saved still reports the job as cancelled.
  summary.cancelled = cancelled_jobs::remove(job_id);
  return summary;
}

}  // namespace pelgo::transfer
