#pragma once
#include <optional>

#include "media/codecs.hpp"

namespace pelgo::media {

// Camera RAW through LibRaw's default development (demosaic, colour matrix, tone curve, sRGB
// gamma), turned upright by the orientation the file records. Empty when LibRaw does not
// recognise the bytes as RAW; a recognised file that fails to develop throws MediaError.
std::optional<Image> develop_raw(Bytes data);

}  // namespace pelgo::media
