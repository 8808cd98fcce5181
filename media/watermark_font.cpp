/*
 * Loads one font face into memory on first use and turns label text into placed coverage bitmaps
 * through FreeType. watermark_font() runs load_font() once, which resolves the path, reads the
 * file and hands the library, face and bytes to a FreeTypeFont. A file that cannot be read or
 * parsed is logged to stderr and leaves a null font for the rest of the process. All callers share
 * the one face, so layout() works under a mutex.
 */
#include "media/watermark_font.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/utf8.hpp"
#include "media/file_bytes.hpp"
#include "media/image.hpp"

namespace pelgo::media {

namespace {

std::string ft_error_text(FT_Error err) {
  // FreeType returns null here when it was built without error strings.
  const char* s = FT_Error_String(err);
  return s ? s : "FreeType error " + std::to_string(err);
}

class FreeTypeFont final : public WatermarkFont {
 public:
  FreeTypeFont(FT_Library lib, FT_Face face, std::vector<std::uint8_t> bytes)
      : lib_(lib), face_(face), bytes_(std::move(bytes)) {}
  // The face goes before its library, and bytes_ is released only after this body, when FreeType
  // no longer reads from it.
  ~FreeTypeFont() override {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }

  TextRun layout(const std::string& text, double px) const override {
    // A FreeType face is not safe for concurrent glyph loading; a label is a dozen glyphs.
    std::lock_guard lock(mutex_);
    const double units = double(face_->ascender - face_->descender);
    // FreeType sizes by the em, not by ascent to descent. With 2048 units per em, ascender 1854
    // and descender -434, px = 34 gives em = 34 * 2048 / 2288, about 30.43. At 72 dpi a point is a
    // pixel, so em * 64 is the size in 26.6 pixels.
    const double em = px * face_->units_per_EM / units;
    FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
    const double scale = em / face_->units_per_EM;
    const double baseline = face_->ascender * scale;

    TextRun run;
    double pen = 0;
    FT_UInt prev = 0;
    for (char32_t cp : utf8::decode(utf8::lossy(text)).value_or(U"")) {
      const FT_UInt index = FT_Get_Char_Index(face_, cp);
      // Index 0 is the missing glyph and takes no kerning. Unscaled kerning comes in font units,
      // hence the factor.
      if (prev && index && FT_HAS_KERNING(face_)) {
        FT_Vector k{};
        if (FT_Get_Kerning(face_, prev, index, FT_KERNING_UNSCALED, &k) == 0) pen += k.x * scale;
      }
      // Sub-pixel placement: shift the outline by the pen's fraction before rendering.
      const double ix = std::floor(pen), iy = std::floor(baseline);
      // 26.6 fixed point with y pointing up, hence the minus sign. A pen at 12.3 gives ix = 12 and
      // a shift of 19/64; a baseline at 27.55 gives iy = 27 and a shift of -35/64.
      FT_Vector delta{FT_Pos(std::lround((pen - ix) * 64)), FT_Pos(-std::lround((baseline - iy) * 64))};
      FT_Set_Transform(face_, nullptr, &delta);
      if (FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot g = face_->glyph;
        PlacedGlyph pg;
        pg.left = int(ix) + g->bitmap_left;
        pg.top = int(iy) - g->bitmap_top;
        pg.width = int(g->bitmap.width);
        pg.height = int(g->bitmap.rows);
        pg.coverage.resize(std::size_t(pg.width) * pg.height);
        // Rows are copied one by one because FreeType's pitch can differ from the width, while
        // coverage is tightly packed.
        for (int y = 0; y < pg.height; ++y)
          for (int x = 0; x < pg.width; ++x)
            pg.coverage[std::size_t(y) * pg.width + x] =
                g->bitmap.buffer[std::ptrdiff_t(y) * g->bitmap.pitch + x];
        run.glyph_height = std::max(run.glyph_height, pg.height);
        // A 16.16 fixed-point advance, unhinted, so fractions add up across the label. A space has
        // no bitmap to store but still moves the pen.
        pen += g->linearHoriAdvance / 65536.0;
        if (pg.width > 0 && pg.height > 0) run.glyphs.push_back(std::move(pg));
      }
      prev = index;
    }
    FT_Set_Transform(face_, nullptr, nullptr);
    run.width = pen;
    return run;
  }

 private:
  FT_Library lib_;
  FT_Face face_;
  std::vector<std::uint8_t> bytes_;  // FreeType reads the face from these bytes
  mutable std::mutex mutex_;
};

std::unique_ptr<WatermarkFont> load_font() {
  const auto path = watermark_font_path();
  std::vector<std::uint8_t> bytes;
  try {
    bytes = read_file_bytes(path);
  } catch (const MediaError& e) {
    std::fprintf(stderr, "[watermark] System font not found at '%s': %s\n", path.c_str(), e.what());
    return nullptr;
  }
  FT_Library lib = nullptr;
  if (FT_Error err = FT_Init_FreeType(&lib)) {
    std::fprintf(stderr, "[watermark] Failed to parse system font: %s\n", ft_error_text(err).c_str());
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_Error err = FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), 0, &face);
      err || !FT_IS_SCALABLE(face)) {
    std::fprintf(stderr, "[watermark] Failed to parse system font: %s\n",
                 err ? ft_error_text(err).c_str() : "not a scalable font");
    // A face that opened but is not scalable arrives here with err = 0 and still has to be closed.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return nullptr;
  }
  // Moving the vector keeps its heap buffer, so the pointer given to FT_New_Memory_Face stays
  // valid.
  return std::make_unique<FreeTypeFont>(lib, face, std::move(bytes));
}

}  // namespace

std::filesystem::path watermark_font_path() {
  // An empty setting counts as unset. A set path is returned unchecked, so a wrong one shows up in
  // load_font().
  if (const char* set = std::getenv("PELGO_WATERMARK_FONT"); set && *set) return set;
  const std::filesystem::path liberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
  std::error_code ec;
  // With the error_code overload a failed check counts as absent instead of throwing.
  if (std::filesystem::exists(liberation, ec)) return liberation;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

const WatermarkFont* watermark_font() {
  static const std::unique_ptr<WatermarkFont> font = load_font();
  return font.get();
}

}  // namespace pelgo::media
