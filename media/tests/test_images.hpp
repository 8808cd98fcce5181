#pragma once
// Pictures made by the tests themselves, written in the formats the decoders read.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "media/image.hpp"

namespace pelgo::media::testing {

// Horizontal and vertical ramps, so a resize or a rotation shows in the pixels.
Image gradient(std::uint32_t w, std::uint32_t h);
// Left half one colour, right half the other.
Image halves(std::uint32_t w, std::uint32_t h, const std::uint8_t left[3], const std::uint8_t right[3]);
Image solid(std::uint32_t w, std::uint32_t h, std::uint8_t grey);

void write_jpeg(const std::filesystem::path& path, const Image& img, int quality = 90);
void write_png(const std::filesystem::path& path, const Image& img);
void write_tiff(const std::filesystem::path& path, const Image& img);
void write_heif(const std::filesystem::path& path, const Image& img);
// A minimal DNG (16-bit RGGB mosaic) whose left half is dark and right half bright.
void write_dng(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, int orientation);
// A JPEG written a row at a time, left half grey 40 and right half grey 200, so pictures far
// larger than memory allows in one piece can be made.
void write_large_jpeg(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h);
// OpenEXR of linear half-float RGBA, row-major.
void write_exr(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h,
               const std::vector<float>& rgba);
// The other ways an OpenEXR file can be laid out: tiles, wavelet compression, luminance only,
// a data window away from the origin.
struct ExrLayout {
  bool tiled = false;
  bool wavelet = false;    // PIZ instead of ZIP
  bool luminance = false;  // a single Y channel
  int origin_x = 0, origin_y = 0;
};
void write_exr(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h,
               const std::vector<float>& rgba, const ExrLayout& layout);
// EXIF ASCII fields by Exiv2 key ("Exif.Image.Make"), plus the orientation when not 0.
void write_exif(const std::filesystem::path& path, const std::map<std::string, std::string>& ascii,
                int orientation = 0);

Image read_jpeg(const std::filesystem::path& path);
ImageSize jpeg_file_size(const std::filesystem::path& path);

// Mean of the RGB samples in a rectangle.
double mean(const Image& img, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

}  // namespace pelgo::media::testing
