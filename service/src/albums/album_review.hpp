#pragma once
// The pre-print review of an album record, by rules: photos with too few pixels for their
// frame at 300 DPI, faces in the binding gutter or the trim margin, a photo used twice,
// empty frames, spreads without a photo and layouts the catalogue does not know.
//
// Geometry: each frame's place on the spread comes from its saved `bounds` (page fractions)
// or the template; the visible part of the photo from the saved `crop` rectangle, else the
// centred crop that fills the frame. Face boxes are mapped through that crop onto the
// spread; the gutter is the 0.375″ band each side of the fold and the trim margin 0.375″
// along every edge of the spread.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "albums/photo_signals.hpp"
#include "albums/templates.hpp"

namespace pelgo::service::albums {

inline constexpr double kPrintDpi = 300;
inline constexpr double kSafeMarginIn = 0.375;

struct ReviewPhoto {
  int width = 0, height = 0;  // 0: not analysed, no resolution check
  std::vector<Box> faces;
  std::string file_name;
};

// {overall, issues: [{issue, spread_index, kind}], fixes: [{fix, spread_index, kind}]}; kinds:
// "low_resolution", "face_in_gutter", "face_at_trim", "duplicate_photo", "empty_frames",
// "empty_spread", "unknown_layout".
nlohmann::json review_album(const nlohmann::json& album, const std::map<std::string, ReviewPhoto>& photos,
                            const TemplateCatalogue& catalogue);

}  // namespace pelgo::service::albums
