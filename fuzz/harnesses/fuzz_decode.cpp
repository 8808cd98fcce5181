// Raster decoders, picked by the file's signature as exports and web resizes pick them.
// A refusal is a MediaError; a decoded picture must hold exactly its pixels.
#include "input_fields.hpp"
#include "media/codec_table.hpp"
#include "media/stoppable_decode.hpp"

using namespace pelgo::media;

// Decoders that the program runs in a child process run here in-process, where the fuzzer
// sees their coverage and their faults; the run's own limits stand in for the child's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_decode_in_process(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, size);
  const auto format = format_from_signature(bytes);
  if (!format) return 0;
  try {
    raster_size(bytes, *format);
  } catch (const MediaError&) {
  }
  try {
    // Alternate the channel count the callers ask for with the input's length.
    const int channels = size % 2 ? 4 : 3;
    const Decoded d = decode_raster(bytes, *format, channels);
    pelgo::fuzz::require(d.image.channels == channels && d.image.width > 0 && d.image.height > 0 &&
                         d.image.pixels.size() == d.image.stride() * d.image.height);
  } catch (const MediaError&) {
  }
  return 0;
}
