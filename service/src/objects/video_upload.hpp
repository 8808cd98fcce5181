#pragma once
// The stand-in video service: direct uploads that a client sends either through the tus
// endpoint (objects/tus.hpp) or as one multipart form POST; a video becomes "ready" with an
// MP4 address once all its bytes have arrived.
//
//   POST /video/direct-upload   {size?}  (bearer)  → {uid, tus_url, upload_url}
//   POST /video/direct/{uid}    multipart form, field "file"
//   GET  /video/{uid}                              → {uid, status, size, mp4_url}
//   GET  /video/{uid}/downloads/default.mp4
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;

struct Video {
  std::string uid;
  std::optional<std::uint64_t> size;  // unknown until a simple upload arrives
  std::uint64_t received = 0;
  bool ready = false;
};

class VideoUploads {
 public:
  VideoUploads(Context& ctx, std::filesystem::path folder);

  std::string create(const std::string& owner_id, std::optional<std::uint64_t> size);
  std::optional<Video> find(const std::string& uid);
  std::filesystem::path file(const std::string& uid) const { return folder_ / (uid + ".mp4"); }
  // Records bytes appended by a tus PATCH; the video is ready once all `size` bytes are there.
  void record_received(const std::string& uid, std::uint64_t received);
  // Records a whole file that arrived at once.
  void record_complete(const std::string& uid, std::uint64_t size);

  // One writer per video at a time; false when another request holds it.
  bool try_lock(const std::string& uid);
  void unlock(const std::string& uid);

  std::string mp4_url(const std::string& uid) const;
  Context& context() { return ctx_; }

 private:
  Context& ctx_;
  std::filesystem::path folder_;
  std::mutex busy_mutex_;
  std::set<std::string> busy_;
};

void register_video_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
