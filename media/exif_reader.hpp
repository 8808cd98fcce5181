#pragma once
// The few EXIF facts the host reads, behind one adapter so the EXIF library stays swappable.
#include <filesystem>
#include <optional>
#include <string>

#include "media/codecs.hpp"

namespace pelgo::media {

struct ExifFields {
  // Text fields under the ASCII rule: first string, valid UTF-8, trailing NULs and outer
  // blanks removed, empty counts as absent.
  std::optional<std::string> make;                // 0x010F
  std::optional<std::string> model;               // 0x0110
  std::optional<std::string> date_time_original;  // 0x9003
  std::optional<std::string> body_serial;         // 0xA431
  int orientation = 1;                            // 0x0112, 1 when absent
};

// Reads the EXIF block of a JPEG, TIFF, PNG, WebP or HEIF container. A file without EXIF or
// with a broken block gives empty fields; this never throws.
ExifFields read_exif(const std::filesystem::path& path);
ExifFields read_exif(Bytes data);

}  // namespace pelgo::media
