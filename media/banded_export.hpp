#pragma once
// The width-bounded export of a JPEG file with decoding, reduction and encoding overlapped: this
// thread decodes bands of rows while a second one reduces the rows already in, watermarks each
// finished output band and hands it to the encoder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/codecs.hpp"

namespace pelgo::media {

// The encoder refusing its input, told apart from decoding failures.
class EncodeError : public MediaError {
 public:
  EncodeError(ImageSize output, const std::string& why) : MediaError(why), size(output) {}
  ImageSize size;
};

struct EncodedRows {
  std::vector<std::uint8_t> bytes;
  ImageSize size;
};

// Same pixels as decoding whole, resize_area to width_bound_size and apply_watermark (when a
// label is given). Throws MediaError for the source and EncodeError for the output.
EncodedRows export_jpeg_in_bands(Bytes jpeg, std::uint32_t max_width, int quality,
                                 const std::optional<std::string>& label, bool show_logo);

}  // namespace pelgo::media
