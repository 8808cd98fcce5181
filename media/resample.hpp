#pragma once
// Our own separable resampler for 3- and 4-channel 8-bit images, in fixed point; large pictures
// are reduced in two bands at once.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/image.hpp"

namespace pelgo::media {

// Area-weighted reduction: each output pixel is the mean of the source area under it.
Image resize_area(const Image& src, ImageSize to);
// Triangle (linear) filter whose support widens with the reduction ratio.
Image resize_triangle(const Image& src, ImageSize to);

// resize_area a row at a time, for a source whose rows arrive top to bottom: output row y reads
// source rows [first_needed(y), rows_needed(y)), both never decreasing with y, and comes out the
// same as resize_area's. The windows' memory must outlive this.
class StreamingAreaReduction {
 public:
  StreamingAreaReduction(ImageSize from, ImageSize to, int channels, ConstRowWindow src, RowWindow out);
  ~StreamingAreaReduction();
  std::uint32_t first_needed(std::uint32_t y) const;
  std::uint32_t rows_needed(std::uint32_t y) const;
  // The most source rows any output row reads, reducing from `from_rows` to `to_rows`.
  static std::uint32_t widest_window(std::uint32_t from_rows, std::uint32_t to_rows);
  void compute(std::uint32_t y);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pelgo::media
