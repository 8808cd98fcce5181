#pragma once
// Layout jobs in memory: "queued" → "running" → "completed" (with the album and its photos)
// or "failed" (with the error). A job is read only through its booking and album.
#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pelgo::service::albums {

inline constexpr const char* kCancelledText = "Album generation cancelled";

struct GenerationJob {
  std::string id;
  std::string booking_id;
  std::string album_id;
  std::string status = "queued";
  std::string error;
  nlohmann::json album;
  nlohmann::json photos;
};

class GenerationJobs {
 public:
  std::string create(const std::string& booking_id, const std::string& album_id);
  std::optional<GenerationJob> get(const std::string& booking_id, const std::string& album_id,
                                   const std::string& id) const;
  // Ends a job that has not completed as "failed" with kCancelledText; false for an unknown job.
  bool cancel(const std::string& booking_id, const std::string& album_id, const std::string& id);
  // Whether a job of the album is queued or running.
  bool active(const std::string& booking_id, const std::string& album_id) const;
  // false when the job was cancelled before it could start.
  bool start(const std::string& id);
  // Each ends the job unless it ended already (cancelled); answers whether it did.
  bool complete(const std::string& id, nlohmann::json album, nlohmann::json photos);
  void fail(const std::string& id, const std::string& error);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, GenerationJob> jobs_;
};

}  // namespace pelgo::service::albums
