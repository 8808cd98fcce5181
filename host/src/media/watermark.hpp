#pragma once
// The tiled "PREVIEW" watermark with the optional product logo.
#include <string>

#include "media/image.hpp"

namespace pelgo::media {

// "PREVIEW", or "PREVIEW · <name>" for a studio name that is not blank (trimmed).
std::string watermark_label(const std::string& studio_name);

// Stamps six staggered rows of `label` (and the logo in the top-right corner when asked) onto
// an RGB image. Never fails: without a font the image is left as it is.
void apply_watermark(Image& rgb, const std::string& label, bool show_logo);

}  // namespace pelgo::media
