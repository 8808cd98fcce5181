#pragma once
// Pixel size and camera facts of a photo, read before upload without decoding pixels.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pelgo::media {

struct ImageMetadata {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string orientation;  // "landscape", "portrait" or "square"
  std::optional<std::string> captured_at;
  std::optional<std::string> camera_id;
};

// Throws MediaError with the decoder's message when the header cannot be read.
ImageMetadata read_image_metadata(const std::filesystem::path& path);

// "2024:05:17 14:03:22" -> "2024-05-17T14:03:22.000Z"; fewer than six pieces -> empty.
std::optional<std::string> captured_at_from(const std::string& date_time_original);
std::optional<std::string> camera_id_from(const std::optional<std::string>& make,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& serial);

}  // namespace pelgo::media
