#pragma once
#include "media/image.hpp"

namespace pelgo::media {

// The product logo compiled into the program, decoded once to RGBA; nullptr when it cannot be
// decoded (written once as "[watermark] Failed to decode embedded logo: …").
const Image* product_logo();

}  // namespace pelgo::media
