#pragma once
// A raster picture decoded and turned upright by its EXIF orientation, as browsers and the
// album analysis see it.
#include <filesystem>
#include <optional>

#include "media/codecs.hpp"
#include "media/exif_reader.hpp"

namespace pelgo::media {

struct UprightOptions {
  // Given the full upright size, the smallest upright size the caller can still use: a JPEG
  // shrinks on load while it stays at least that large. Empty: full resolution.
  ShrinkRule min_size;
  // The file's name, when the caller has one. A format without a signature (TGA) is then found
  // by its extension, and a file that is TIFF inside but not named so is refused: camera RAW
  // (CR2, NEF, ARW, DNG) read as TIFF would give its embedded preview.
  std::optional<std::filesystem::path> path;
};

struct UprightPicture {
  Decoded decoded;  // the picture upright, and its full stored size turned the same way
  ExifFields exif;  // as read for the orientation
};

// The format by its first bytes, else by the name's extension. HEIF is left as libheif decodes
// it (it applies the container's rotation itself) and its EXIF is not read. Throws MediaError.
UprightPicture decode_upright(Bytes data, const UprightOptions& options = {});

}  // namespace pelgo::media
