#pragma once
// Video uploads to the video service's direct-upload address: resumable (tus 1.0.0) and one
// multipart form POST. Each call uses its own client without time-outs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "transfer/upload_result.hpp"

namespace pelgo::transfer {

inline constexpr std::uint64_t kTusChunkSize = 52'428'800;

struct VideoUpload {
  std::string url;
  std::filesystem::path file;
  std::string file_id;
};

// Asks the server for its offset, then sends the rest in chunks of `chunk_size`, broadcasting
// "upload-progress" before the first and after every accepted chunk.
UploadResult upload_video_tus(const VideoUpload& upload, std::uint64_t chunk_size = kTusChunkSize);

// One multipart/form-data POST whose single part "file" streams the file from disk.
UploadResult upload_video_simple(const VideoUpload& upload, const std::string& content_type);

// An "Upload-Offset" value: unsigned decimal with an optional "+"; nullopt when unusable.
std::optional<std::uint64_t> parse_upload_offset(const std::optional<std::string>& header);

// The form part's file name: the path's last component when it is valid UTF-8, else "video".
std::string part_file_name(const std::filesystem::path& file);

}  // namespace pelgo::transfer
