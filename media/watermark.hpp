#pragma once
// The tiled "PREVIEW" watermark with the optional product logo.
#include <memory>
#include <string>

#include "media/image.hpp"

namespace pelgo::media {

// "PREVIEW", or "PREVIEW · <name>" for a studio name that is not blank (trimmed).
std::string watermark_label(const std::string& studio_name);

// Stamps six staggered rows of `label` (and the logo in the top-right corner when asked) onto
// an RGB image. Never fails: without a font the image is left as it is.
void apply_watermark(Image& rgb, const std::string& label, bool show_logo);

class WatermarkLayer;

// The same stamp drawn once for a picture size, then composited a band of rows at a time (rows
// [begin, end) of an RGB picture of that size), so rows can be encoded as soon as they are final.
class Watermark {
 public:
  Watermark(ImageSize size, const std::string& label, bool show_logo);
  ~Watermark();
  void apply(RowWindow rgb, std::uint32_t begin, std::uint32_t end) const;

 private:
  std::unique_ptr<WatermarkLayer> layer_;  // null without a font
};

}  // namespace pelgo::media
