#pragma once
#include "media/image.hpp"

namespace pelgo::media {

// Turns a picture upright for an EXIF orientation value (1-8); other values leave it as is.
Image apply_orientation(Image img, int orientation);

}  // namespace pelgo::media
