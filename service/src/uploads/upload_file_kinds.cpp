/*
 * Sorts a file into image, video or unsupported by its MIME type prefix or its extension, either
 * of which is enough. The extension lists are in lower case, so the extension is lowered before it
 * is compared.
 */
#include "uploads/upload_file_kinds.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace pelgo::service {
namespace {

constexpr std::array<std::string_view, 29> kRaw = {
    "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "raf", "orf", "raw", "rw2", "rwl", "pef", "ptx",
    "srw", "dng", "3fr", "fff", "iiq", "dcr", "kdc", "mrw", "x3f", "erf", "mef", "mos", "bay", "rwz"};
constexpr std::array<std::string_view, 12> kImage = {"jpg",  "jpeg", "png", "gif",  "webp", "avif",
                                                     "heic", "heif", "tif", "tiff", "psd",  "bmp"};
constexpr std::array<std::string_view, 5> kVideo = {"mp4", "mov", "webm", "avi", "mkv"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, const std::string& ext) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}

}  // namespace

MediaKind media_kind(const std::string& file_name, const std::string& mime_type) {
  // Only the part after the last dot counts: "a.b.NEF" gives "nef". A name without a dot gives an
  // empty extension, which is in no list.
  const auto dot = file_name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : file_name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // Video is tested first, so "clip.mov" sent as image/png is still a video.
  if (mime_type.starts_with("video/") || among(kVideo, ext)) return MediaKind::Video;
  if (mime_type.starts_with("image/") || among(kImage, ext) || among(kRaw, ext)) return MediaKind::Image;
  return MediaKind::Unsupported;
}

}  // namespace pelgo::service
