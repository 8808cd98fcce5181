/*
 * Gathers the facts stored with a photo from two independent reads of the same path. The extension
 * picks the decoder that reports the size, then the EXIF fields supply the capture time and camera
 * name through two pure string helpers. Absent EXIF values leave their optional fields empty.
 */
#include "media/metadata.hpp"

#include <algorithm>
#include <vector>

#include "media/codec_table.hpp"
#include "media/exif_reader.hpp"
#include "media/file_bytes.hpp"

namespace pelgo::media {

namespace {
std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower has undefined behaviour for negative values,
  // which a plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
}  // namespace

// Cuts at each space or colon, so two separators in a row yield an empty piece. Pieces past the
// sixth are ignored, and nothing checks that they are digits.
std::optional<std::string> captured_at_from(const std::string& value) {
  std::vector<std::string> pieces(1);
  for (char c : value) {
    if (c == ' ' || c == ':')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  if (pieces.size() < 6) return std::nullopt;
  return pieces[0] + "-" + pieces[1] + "-" + pieces[2] + "T" + pieces[3] + ":" + pieces[4] + ":" + pieces[5] +
         ".000Z";
}

std::optional<std::string> camera_id_from(const std::optional<std::string>& make,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& serial) {
  std::string name;
  // A model that already starts with the make, ignoring case, stands alone: "Acme" and "ACME X1"
  // give "ACME X1", while "Acme" and "X1" give "Acme X1".
  if (make && model)
    name = lower(*model).starts_with(lower(*make)) ? *model : *make + " " + *model;
  else if (make || model)
    name = make ? *make : *model;
  else
    return std::nullopt;
  return serial ? name + " #" + *serial : name;
}

ImageMetadata read_image_metadata(const std::filesystem::path& path) {
  auto format = format_from_extension(path);
  ImageSize size;
  {
    const MappedFile file(path);
    if (!format) throw MediaError("the file extension is not a supported image format");
    size = raster_size(file.bytes(), *format);
  }
  ImageMetadata m;
  m.width = size.width;
  m.height = size.height;
  m.orientation = size.width > size.height ? "landscape" : size.width < size.height ? "portrait" : "square";
  const ExifFields exif = read_exif(path);
  if (exif.date_time_original) m.captured_at = captured_at_from(*exif.date_time_original);
  m.camera_id = camera_id_from(exif.make, exif.model, exif.body_serial);
  return m;
}

}  // namespace pelgo::media
