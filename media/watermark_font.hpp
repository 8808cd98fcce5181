#pragma once
// The watermark's font: one TrueType/OpenType face, loaded once per process from the file the
// PELGO_WATERMARK_FONT setting names (default: Liberation Sans Bold, else DejaVu Sans Bold).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pelgo::media {

// One glyph's coverage (0-255) placed relative to the text's top-left corner.
struct PlacedGlyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

struct TextRun {
  double width = 0;      // sum of advances with kerning
  int glyph_height = 0;  // tallest single glyph box
  std::vector<PlacedGlyph> glyphs;
};

std::filesystem::path watermark_font_path();

class WatermarkFont {
 public:
  // Lays out UTF-8 text at a pixel scale where the font's ascent-to-descent height is `px`.
  virtual TextRun layout(const std::string& utf8, double px) const = 0;
  virtual ~WatermarkFont() = default;
};

// The shared font, or nullptr when it is unavailable. The first call loads it and writes
// "[watermark] …" once on failure; it is never retried.
const WatermarkFont* watermark_font();

}  // namespace pelgo::media
