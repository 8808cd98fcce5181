#pragma once
// What the upload rows take: photos (raster and camera RAW) and videos, told by extension
// or by MIME type, as the desktop program sorts them.
#include <string>

namespace pelgo::service {

enum class MediaKind { Image, Video, Unsupported };

MediaKind media_kind(const std::string& file_name, const std::string& mime_type);

}  // namespace pelgo::service
