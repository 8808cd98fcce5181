#pragma once
// Our own separable resampler for 3- and 4-channel 8-bit images, in fixed point; large pictures
// are reduced in two bands at once.
#include <memory>

#include "media/image.hpp"

namespace pelgo::media {

// Area-weighted reduction: each output pixel is the mean of the source area under it.
Image resize_area(const Image& src, ImageSize to);
// Triangle (linear) filter whose support widens with the reduction ratio.
Image resize_triangle(const Image& src, ImageSize to);

// resize_area for a source whose rows are filled top to bottom while the reduction runs: output
// row y can be computed once the first rows_needed(y) source rows are in, and comes out the same
// as resize_area's. `out` has the target size; both images must outlive this.
class StreamingAreaReduction {
 public:
  StreamingAreaReduction(const Image& src, Image& out);
  ~StreamingAreaReduction();
  std::uint32_t rows_needed(std::uint32_t y) const;
  void compute(std::uint32_t y);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelgo::media
