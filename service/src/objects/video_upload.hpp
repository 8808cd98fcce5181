#pragma once
// The stand-in video service: direct uploads that a client sends either through the tus
// endpoint (objects/tus.hpp) or as one multipart form POST; a video becomes "ready" with an
// MP4 address once all its bytes have arrived. The upload addresses handed out are signed
// capabilities that expire (kVideoAddressSeconds); unsigned, altered or expired ones answer
// 403. Unfinished uploads untouched for a day are removed when the next one is created.
//
//   POST /video/direct-upload   {size?}  (bearer)  → {uid, tus_url, upload_url}
//   POST /video/direct/{uid}?X-Pelgo-Expires=…&X-Pelgo-Signature=…   multipart form, field "file"
//   GET  /video/{uid}                              → {uid, status, size, mp4_url}
//   GET  /video/{uid}/downloads/default.mp4
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "http/router.hpp"

namespace pelgo::service {

struct Context;

// Long enough for a multi-gigabyte upload resumed over days; an upload idle for a day is
// removed sooner.
inline constexpr std::int64_t kVideoAddressSeconds = 7 * 24 * 3600;

struct Video {
  std::string uid;
  std::optional<std::uint64_t> size;  // unknown until a simple upload arrives
  std::uint64_t received = 0;
  bool ready = false;
};

class VideoUploads {
 public:
  VideoUploads(Context& ctx, std::filesystem::path folder);

  // Refuses a `size` over the object ceiling (413) or beyond the free disk space (507).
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

  // The signed addresses of a video's tus upload and of its one-form upload.
  std::string tus_address(const std::string& uid) const;
  std::string form_address(const std::string& uid) const;
  // Whether the request carries a valid address of that kind; answers 403 otherwise.
  bool authorise_tus(Call& call, const std::string& uid) const;
  bool authorise_form(Call& call, const std::string& uid) const;

  std::string mp4_url(const std::string& uid) const;
  Context& context() { return ctx_; }

 private:
  void remove_stale();

  Context& ctx_;
  std::filesystem::path folder_;
  std::mutex busy_mutex_;
  std::set<std::string> busy_;
};

// Answers the uploads kept, for the delivery routes (video/routes.hpp).
std::shared_ptr<VideoUploads> register_video_routes(Router& router, Context& ctx);

}  // namespace pelgo::service
