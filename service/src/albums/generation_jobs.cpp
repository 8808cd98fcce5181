/*
 * Holds the jobs in a map behind one mutex and moves a job on by testing and changing its status
 * under the same lock. When cancel() races with start(), complete() or fail(), the first to take
 * the lock decides and the other sees the new status. An ended job therefore keeps its first
 * outcome.
 */
#include "albums/generation_jobs.hpp"

#include "core/ids.hpp"

namespace pelgo::service::albums {

std::string GenerationJobs::create(const std::string& booking_id, const std::string& album_id) {
  GenerationJob job;
  job.id = new_id();
  job.booking_id = booking_id;
  job.album_id = album_id;
  std::lock_guard lock(mutex_);
  jobs_[job.id] = job;
  return job.id;
}

// Answers a copy, which the caller can read after the lock is released while the stored job goes
// on changing. A job of another booking or album looks like an unknown id.
std::optional<GenerationJob> GenerationJobs::get(const std::string& booking_id, const std::string& album_id,
                                                 const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.booking_id != booking_id || it->second.album_id != album_id)
    return std::nullopt;
  return it->second;
}

// A job that has already ended is left as it is but still answers true.
bool GenerationJobs::cancel(const std::string& booking_id, const std::string& album_id,
                            const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.booking_id != booking_id || it->second.album_id != album_id)
    return false;
  if (it->second.status == "queued" || it->second.status == "running") {
    it->second.status = "failed";
    it->second.error = kCancelledText;
  }
  return true;
}

bool GenerationJobs::active(const std::string& booking_id, const std::string& album_id) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, job] : jobs_)
    if (job.booking_id == booking_id && job.album_id == album_id &&
        (job.status == "queued" || job.status == "running"))
      return true;
  return false;
}

bool GenerationJobs::start(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.status != "queued") return false;
  it->second.status = "running";
  return true;
}

// Needs "running", so a layout that arrives after a cancel is dropped and the job stays failed.
bool GenerationJobs::complete(const std::string& id, nlohmann::json album, nlohmann::json photos) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.status != "running") return false;
  it->second.status = "completed";
  it->second.album = std::move(album);
  it->second.photos = std::move(photos);
  return true;
}

// A job cancelled while running already reads "failed", so a late error doesn't replace the
// cancellation text.
void GenerationJobs::fail(const std::string& id, const std::string& error) {
  std::lock_guard lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.status != "running") return;
  it->second.status = "failed";
  it->second.error = error;
}

}  // namespace pelgo::service::albums
