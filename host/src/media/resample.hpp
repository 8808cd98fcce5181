#pragma once
// Our own separable resampler for 3- and 4-channel 8-bit images, in fixed point; large pictures
// are reduced in two bands at once.
#include "media/image.hpp"

namespace pelgo::media {

// Area-weighted reduction: each output pixel is the mean of the source area under it.
Image resize_area(const Image& src, ImageSize to);
// Triangle (linear) filter whose support widens with the reduction ratio.
Image resize_triangle(const Image& src, ImageSize to);

}  // namespace pelgo::media
