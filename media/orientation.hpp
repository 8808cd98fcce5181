#pragma once
#include "media/image.hpp"

namespace pelgo::media {

// Turns a picture upright for an EXIF orientation value (1-8); other values leave it as is.
Image apply_orientation(Image img, int orientation);

// Whether the orientation turns the picture a quarter (its width and height trade places).
inline bool swaps_sides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace pelgo::media
