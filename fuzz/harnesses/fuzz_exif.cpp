// The EXIF reader promises never to throw, whatever the container and block hold, and to
// give text fields only as trimmed, non-empty, valid UTF-8.
#include "base/utf8.hpp"
#include "input_fields.hpp"
#include "media/exif_reader.hpp"

using namespace pelgo::media;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ExifFields f = read_exif(Bytes(data, size));
  for (const auto* field : {&f.make, &f.model, &f.date_time_original, &f.body_serial}) {
    if (!*field) continue;
    const std::string& text = **field;
    pelgo::fuzz::require(!text.empty() && pelgo::utf8::is_valid(text) && text.front() != ' ' &&
                         text.back() != ' ');
  }
  return 0;
}
