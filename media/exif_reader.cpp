/*
 * Pulls a handful of EXIF values out of a file or a memory block through Exiv2. Both entry points
 * run the one-time library setup, open the image and hand it to one shared extraction routine. An
 * exception from opening or parsing ends as default fields, so the orientation falls back to 1.
 */
#include "media/exif_reader.hpp"

#include <mutex>

#include <exiv2/exiv2.hpp>

#include "base/utf8.hpp"

namespace pelgo::media {

namespace {

void init_exiv2() {
  static std::once_flag once;
  // Exiv2's XMP setup is not thread-safe, so call_once makes concurrent first readers wait for it
  // to finish.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
    Exiv2::enableBMFF(true);
#endif
  });
}

std::optional<std::string> ascii_field(const Exiv2::ExifData& exif, const char* key) {
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end() || it->typeId() != Exiv2::asciiString || it->count() == 0) return std::nullopt;
  // The value's raw bytes: the first NUL-terminated string of the field.
  std::string raw(it->size(), '\0');
  it->copy(reinterpret_cast<Exiv2::byte*>(raw.data()), Exiv2::littleEndian);
  // The bytes Canon, NUL, junk yield Canon; cutting before the UTF-8 test keeps the junk from
  // rejecting the field.
  if (auto nul = raw.find('\0'); nul != std::string::npos) raw.resize(nul);
  if (!utf8::is_valid(raw)) return std::nullopt;
  const char* blanks = " \t\n\r\f\v";
  auto b = raw.find_first_not_of(blanks);
  if (b == std::string::npos) return std::nullopt;
  auto e = raw.find_last_not_of(blanks);
  return raw.substr(b, e - b + 1);
}

ExifFields fields_of(Exiv2::Image& image) {
  ExifFields out;
  // exifData() stays empty until the metadata has been read.
  image.readMetadata();
  const Exiv2::ExifData& exif = image.exifData();
  if (exif.empty()) return out;
  out.make = ascii_field(exif, "Exif.Image.Make");
  out.model = ascii_field(exif, "Exif.Image.Model");
  out.date_time_original = ascii_field(exif, "Exif.Photo.DateTimeOriginal");
  out.body_serial = ascii_field(exif, "Exif.Photo.BodySerialNumber");
  auto o = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
  if (o != exif.end() && o->count() > 0) out.orientation = int(o->toLong());
  return out;
}

}  // namespace

ExifFields read_exif(const std::filesystem::path& path) {
  init_exiv2();
  try {
    auto image = Exiv2::ImageFactory::open(path.string());
    if (!image.get()) return {};
    return fields_of(*image);
  } catch (...) {
    // A throw half-way discards the fields already read as well.
    return {};
  }
}

ExifFields read_exif(Bytes data) {
  init_exiv2();
  if (data.empty()) return {};
  try {
    auto image = Exiv2::ImageFactory::open(data.data(), long(data.size()));
    if (!image.get()) return {};
    return fields_of(*image);
  } catch (...) {
    return {};
  }
}

}  // namespace pelgo::media
