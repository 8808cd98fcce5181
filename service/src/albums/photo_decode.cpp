/*
 * Turns the bytes of a stored photo into a small upright picture for measuring, together with the
 * photo's full size and capture time. The target size is computed once to guide the decoder and
 * again to correct what it returned.
 */
#include "albums/photo_decode.hpp"

#include <cctype>

#include "media/decode_upright.hpp"
#include "media/resample.hpp"
#include "media/size_rules.hpp"

namespace pelgo::service::albums {

std::optional<std::string> exif_time_to_iso(const std::string& exif) {
  // "2024:05:01 14:03:22"
  if (exif.size() < 19) return std::nullopt;
  // Checks the digit positions first, then the separators between them. Text after the 19th
  // character is ignored.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (!std::isdigit(static_cast<unsigned char>(exif[i]))) return std::nullopt;
  if (exif[4] != ':' || exif[7] != ':' || exif[10] != ' ' || exif[13] != ':' || exif[16] != ':')
    return std::nullopt;
  if (exif.compare(0, 4, "0000") == 0)
    return std::nullopt;  // cameras write zeros when the clock was never set
  std::string iso = exif.substr(0, 19);
  iso[4] = '-';
  iso[7] = '-';
  iso[10] = 'T';
  return iso;
}

AnalysisPicture decode_for_analysis(std::span<const std::uint8_t> bytes) {
  using namespace media;
  // One rule serves both the decoder's minimum size and the final resize, so the two cannot
  // disagree.
  const auto fit = [](ImageSize full) { return long_edge_fit_size(full, kAnalysisEdge); };
  UprightPicture upright = decode_upright(bytes, {.min_size = fit});
  const ImageSize full = upright.decoded.full;
  Image& img = upright.decoded.image;
  const ImageSize target = fit(full);
  AnalysisPicture out;
  // The decoder may return more pixels than the target; only then is a resize needed, otherwise
  // the image is moved out without a copy.
  out.rgb = target == ImageSize{img.width, img.height} ? std::move(img) : resize_area(img, target);
  // The size of the full photo, not of the reduced rgb picture.
  out.width = static_cast<int>(full.width);
  out.height = static_cast<int>(full.height);
  if (upright.exif.date_time_original) out.captured_at = exif_time_to_iso(*upright.exif.date_time_original);
  return out;
}

}  // namespace pelgo::service::albums
