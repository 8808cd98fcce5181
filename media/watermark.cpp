/*
 * Draws a tiled text stamp and an optional logo into a sparse RGBA layer once, in the Watermark
 * constructor, and blends that layer onto RGB rows in apply. Drawing allocates rows on demand
 * through row(), while apply reads them through drawn_row() and skips rows that were not touched.
 * Without a font or with a zero-sized picture the layer stays null, which turns apply into a
 * no-op. Since apply only reads the layer, bands of rows can be stamped in any order. Resized
 * logos are shared between watermarks through a mutex-guarded cache.
 */
#include "media/watermark.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <memory>
#include <vector>

#include "media/compositing.hpp"
#include "media/product_logo.hpp"
#include "media/resample.hpp"
#include "media/watermark_font.hpp"

namespace pelgo::media {

// The RGBA watermark layer, transparent black where nothing is drawn. Only rows that text or
// the logo touch are allocated: six bands of text cover a small share of a photo, and page
// faults on a full-size layer cost more than the drawing.
class WatermarkLayer {
 public:
  WatermarkLayer(std::uint32_t w, std::uint32_t h) : width(w), height(h), rows_(h) {}
  // The index is unchecked, so callers clip y against height first.
  std::uint8_t* row(std::uint32_t y) {
    auto& r = rows_[y];
    if (!r) r = std::make_unique<std::uint8_t[]>(std::size_t(width) * 4);  // zeroed
    return r.get();
  }
  // Null for a row that was never drawn; unlike row() it allocates nothing.
  const std::uint8_t* drawn_row(std::uint32_t y) const { return rows_[y].get(); }

  const std::uint32_t width, height;

 private:
  std::vector<std::unique_ptr<std::uint8_t[]>> rows_;
};

namespace {

constexpr double kTextPx = 34;
constexpr double kSpacing = 60;
constexpr int kRows = 6;
constexpr double kRowShift = 90;
constexpr std::uint8_t kTextColour[4] = {255, 255, 255, 70};

// (x, y) is the top-left corner of the run and may lie outside the layer: each pixel is clipped
// here, so callers can tile past the edges.
void draw_text(WatermarkLayer& layer, const TextRun& run, int x, int y) {
  for (const PlacedGlyph& g : run.glyphs) {
    for (int gy = 0; gy < g.height; ++gy) {
      const long ly = long(y) + g.top + gy;
      if (ly < 0 || ly >= long(layer.height)) continue;
      std::uint8_t* row = layer.row(std::uint32_t(ly));
      for (int gx = 0; gx < g.width; ++gx) {
        const long lx = long(x) + g.left + gx;
        const std::uint8_t c = g.coverage[std::size_t(gy) * g.width + gx];
        if (c == 0 || lx < 0 || lx >= long(layer.width)) continue;
        blend_coverage(row + lx * 4, kTextColour, c);
      }
    }
  }
}

std::uint32_t clamp_u32(float v) {
  // Written as a negated test so that NaN also gives 0. Both range tests come before the cast
  // because converting an out-of-range float to an integer is undefined.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
  return std::uint32_t(v);
}

// The logo resized (triangle filter) with its alpha scaled by 240/255. Exports of one gallery
// share a width, so the few sizes in use are kept.
std::shared_ptr<const Image> logo_at(const Image& logo, ImageSize size) {
  static std::mutex mutex;
  // The key is the size alone, which is enough only while every caller passes the same logo.
  static std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<const Image>> cache;
  const auto key = std::make_pair(size.width, size.height);
  {
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  // Resized outside the lock, so two threads may prepare the same size at once; emplace then keeps
  // the first entry and the other thread returns its own equal copy.
  auto small = std::make_shared<Image>(resize_triangle(logo, size));
  for (std::size_t i = 3; i < small->pixels.size(); i += 4)
    small->pixels[i] = std::uint8_t(small->pixels[i] * 240 / 255);
  std::lock_guard lock(mutex);
  // Bounds the cache at 16 sizes. Clearing it leaves logos still being drawn alive through their
  // shared_ptr.
  if (cache.size() >= 16) cache.clear();
  cache.emplace(key, small);
  return small;
}

void draw_logo(WatermarkLayer& layer, const Image& logo) {
  const std::uint32_t lw = clamp_u32(std::round(float(layer.width) * 0.08f));
  if (lw == 0) return;
  const std::uint32_t lh = clamp_u32(std::round(float(logo.height) / float(logo.width) * float(lw)));
  if (lh == 0) return;
  const auto small = logo_at(logo, {lw, lh});
  // The margin is half the logo's width. For a 1000-pixel-wide layer and a 400x200 logo: lw = 80,
  // lh = 40, m = 40, left = 880, top = 40.
  const long m = std::lround(double(lw) * 0.5);
  const long left = long(layer.width) - long(lw) - m, top = m;
  for (std::uint32_t y = 0; y < lh; ++y) {
    const long ly = top + long(y);
    if (ly < 0 || ly >= long(layer.height)) continue;
    for (std::uint32_t x = 0; x < lw; ++x) {
      const long lx = left + long(x);
      if (lx < 0 || lx >= long(layer.width)) continue;
      composite_over(layer.row(std::uint32_t(ly)) + lx * 4, small->row(y) + std::size_t(x) * 4);
    }
  }
}

}  // namespace

std::string watermark_label(const std::string& studio_name) {
  const char* blanks = " \t\n\r\f\v";
  const auto b = studio_name.find_first_not_of(blanks);
  if (b == std::string::npos) return "PREVIEW";
  const auto e = studio_name.find_last_not_of(blanks);
  return "PREVIEW \u00B7 " + studio_name.substr(b, e - b + 1);
}

Watermark::Watermark(ImageSize size, const std::string& label, bool show_logo) {
  const WatermarkFont* font = watermark_font();
  if (!font || size.width == 0 || size.height == 0) return;
  const TextRun run = font->layout(label, kTextPx);
  const double tw = run.width, step = tw + kSpacing;
  // A step that is not positive would keep the tiling loop below from ending.
  if (step <= 0) return;

  layer_ = std::make_unique<WatermarkLayer>(size.width, size.height);
  const long H = long(size.height), W = long(size.width);
  // Pictures under 12 pixels high fall back to a step of 1. With H = 1200 and a glyph height of
  // 30, row_step is 200 and top is 85, so rows start at 85, 285 and so on to 1085.
  const long row_step = H / kRows >= 2 ? H / kRows : 1;
  const long top = (row_step - run.glyph_height) / 2;
  for (int r = 0; r < kRows; ++r) {
    const long y = r * row_step + top;
    // Starts at least one step left of the picture so a shifted row still covers the left edge.
    // With tw = 200 the step is 260, and rows 0 to 3 start at -260, -350, -440 and -270.
    for (double x = -kSpacing - tw - std::fmod(r * kRowShift, step); x < double(W) + step; x += step)
      draw_text(*layer_, run, int(std::floor(x)), int(y));
  }
  if (show_logo)
    if (const Image* logo = product_logo()) draw_logo(*layer_, *logo);
}

// Defined here because the header only forward-declares WatermarkLayer, and unique_ptr needs the
// complete type to delete it.
Watermark::~Watermark() = default;

// Rows are absolute picture rows; end must not exceed the height the layer was built for, and the
// picture must have its width.
void Watermark::apply(RowWindow rgb, std::uint32_t begin, std::uint32_t end) const {
  if (!layer_) return;
  // The photo is opaque, so "over" reduces to a blend by the layer's alpha.
  for (std::uint32_t y = begin; y < end; ++y) {
    const std::uint8_t* l = layer_->drawn_row(y);
    if (!l) continue;
    std::uint8_t* p = rgb.at(y);
    for (std::uint32_t x = 0; x < layer_->width; ++x, p += 3, l += 4) {
      if (l[3] == 0) continue;
      // composite_over works on RGBA, so the pixel is widened with an opaque alpha and only its
      // three colour bytes are written back.
      std::uint8_t px[4] = {p[0], p[1], p[2], 255};
      composite_over(px, l);
      p[0] = px[0];
      p[1] = px[1];
      p[2] = px[2];
    }
  }
}

void apply_watermark(Image& rgb, const std::string& label, bool show_logo) {
  Watermark({rgb.width, rgb.height}, label, show_logo).apply(rgb.window(), 0, rgb.height);
}

}  // namespace pelgo::media
