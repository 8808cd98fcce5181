/*
 * Turns the bytes of a stored photo into a small upright picture for analysis. decode_for_analysis
 * finds the format from the signature, reads EXIF, decodes near the wanted size, applies the
 * orientation and only then fits the picture to its final size. exif_time_to_iso turns the EXIF
 * time into the captured_at text.
 */
#include "albums/photo_decode.hpp"

#include <cctype>

#include "media/codecs.hpp"
#include "media/exif_reader.hpp"
#include "media/orientation.hpp"
#include "media/raster_format.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"

namespace pelgo::service::albums {

std::optional<std::string> exif_time_to_iso(const std::string& exif) {
  // "2024:05:01 14:03:22"
  if (exif.size() < 19) return std::nullopt;
  // These are the digit places; the separators are checked next. The cast matters because isdigit
  // is undefined for negative char values.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (!std::isdigit(static_cast<unsigned char>(exif[i]))) return std::nullopt;
  if (exif[4] != ':' || exif[7] != ':' || exif[10] != ' ' || exif[13] != ':' || exif[16] != ':') return std::nullopt;
  if (exif.compare(0, 4, "0000") == 0) return std::nullopt;  // cameras write zeros when the clock was never set
  // Text after the seconds is dropped: "2024:05:01 14:03:22" becomes "2024-05-01T14:03:22".
  std::string iso = exif.substr(0, 19);
  iso[4] = '-';
  iso[7] = '-';
  iso[10] = 'T';
  return iso;
}

AnalysisPicture decode_for_analysis(std::span<const std::uint8_t> bytes) {
  using namespace media;
  const auto format = format_from_signature(bytes);
  if (!format) throw MediaError("not a supported image format");
  const ExifFields exif = *format == RasterFormat::Heif ? ExifFields{} : read_exif(bytes);
  const int orientation = exif.orientation;
  // EXIF orientations 5 to 8 include a quarter turn, so width and height change places.
  const bool swapped = orientation >= 5;
  Decoded d = decode_raster(bytes, *format, 3, [](ImageSize full) { return long_edge_fit_size(full, kAnalysisEdge); });
  Image img = apply_orientation(std::move(d.image), orientation);
  const ImageSize full = swapped ? ImageSize{d.full.height, d.full.width} : d.full;
  // Worked out from the upright full size, since the image has already been turned. The resize
  // below runs only when the decoder returned another size than this.
  const ImageSize target = long_edge_fit_size(full, kAnalysisEdge);
  if (!(target == ImageSize{img.width, img.height})) img = resize_area(img, target);
  AnalysisPicture out;
  out.rgb = std::move(img);
  // Reports the size of the full photo, not of the reduced picture in `rgb`.
  out.width = static_cast<int>(full.width);
  out.height = static_cast<int>(full.height);
  if (exif.date_time_original) out.captured_at = exif_time_to_iso(*exif.date_time_original);
  return out;
}

}  // namespace pelgo::service::albums
