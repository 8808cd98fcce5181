/*
 * Turns a studio's stored design choices into the values a gallery page is drawn with, then into
 * CSS. resolve_design matches stored ids against the tables here and keeps a default where nothing
 * matches; design_css then joins the result into one :root rule, so it should only be given a
 * resolved design. cover_title_px stands apart and depends on the title alone.
 */
#include "galleries/site/gallery_design.hpp"

#include <array>
#include <cctype>

namespace pelgo::service {
namespace {

struct Theme {
  std::string_view id, background, text, accent;
};
constexpr std::array kThemes{
    Theme{"pelgo", "#FFFFFF", "#1A1A1A", "#0C5F47"},
    Theme{"beachside-escape", "#F3E7D3", "#0B2545", "#2E5941"},
    Theme{"sunset-radiance", "#F5C97B", "#7A3B12", "#D94F2B"},
    Theme{"lavender-dreams", "#E3DEF5", "#3B2A6B", "#5B3E9E"},
};

struct Choice {
  std::string_view id, value;
};
constexpr std::array kFonts{
    Choice{"classic", "Georgia, \"Times New Roman\", serif"},
    Choice{"elegant", "Didot, \"Bodoni MT\", Georgia, serif"},
    Choice{"editorial", "Garamond, \"Apple Garamond\", \"Times New Roman\", serif"},
    Choice{"modern", "system-ui, -apple-system, \"Segoe UI\", Roboto, sans-serif"},
};
constexpr std::array<std::string_view, 4> kCoverTemplates{"classic", "split", "label", "framed"};

// The length test comes first, so an empty string is refused before its first character is read.
// "#0af" and "#00aaff" pass, "#00aaff80" does not.
bool is_hex_colour(const std::optional<std::string>& c) {
  if (!c || (c->size() != 4 && c->size() != 7) || (*c)[0] != '#') return false;
  for (std::size_t i = 1; i < c->size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>((*c)[i]))) return false;
  return true;
}

std::string_view pick(const std::optional<std::string>& chosen, const auto& table,
                      std::string_view fallback) {
  for (const auto& entry : table)
    if (chosen && *chosen == entry.id) return entry.value;
  return fallback;
}

}  // namespace

SiteDesign resolve_design(const GalleryDesignRecord& d) {
  SiteDesign out;
  const Theme* theme = &kThemes[0];  // an unknown or empty theme shows as the first
  for (const auto& t : kThemes)
    if (d.color_theme && *d.color_theme == t.id) theme = &t;
  out.background = theme->background;
  out.text = theme->text;
  out.accent = theme->accent;
  // No table entry has the id "custom", so theme still points at the first one here: a missing or
  // malformed custom colour keeps that theme's value while the other two still apply.
  if (d.color_theme == "custom") {
    if (is_hex_colour(d.custom_background)) out.background = *d.custom_background;
    if (is_hex_colour(d.custom_text)) out.text = *d.custom_text;
    if (is_hex_colour(d.custom_accent)) out.accent = *d.custom_accent;
  }
  out.font_stack = pick(d.font, kFonts, kFonts[0].value);
  out.cover_template = "classic";
  for (auto t : kCoverTemplates)
    if (d.cover_template == t) out.cover_template = t;
  out.gap_px = d.spacing == "compact" ? 6 : d.spacing == "spacious" ? 24 : 14;
  out.radius_px = d.roundness == "flat" ? 0 : d.roundness == "extra" ? 16 : 8;
  if (d.thumbnail_size == "large") {
    out.columns = 4;
    out.columns_large = 3;
    out.columns_medium = 2;
  }
  return out;
}

// A continuation byte has the bits 10xxxxxx and is not counted: "Zoë" is 4 bytes but 3 characters,
// so 60 px.
int cover_title_px(std::string_view title) {
  std::size_t chars = 0;
  for (unsigned char c : title)
    if ((c & 0xC0) != 0x80) ++chars;  // UTF-8 lead bytes only
  return chars <= 12 ? 60 : chars <= 18 ? 50 : chars <= 24 ? 40 : chars <= 32 ? 32 : 24;
}

// Values go in unescaped, and the font stacks hold double quotes, so the text suits a style
// element but not an attribute.
std::string design_css(const SiteDesign& d) {
  return ":root{--bg:" + d.background + ";--text:" + d.text + ";--accent:" + d.accent +
         ";--font:" + d.font_stack + ";--gap:" + std::to_string(d.gap_px) +
         "px;--radius:" + std::to_string(d.radius_px) + "px;--cols:" + std::to_string(d.columns) +
         ";--cols-l:" + std::to_string(d.columns_large) + ";--cols-m:" + std::to_string(d.columns_medium) +
         "}";
}

}  // namespace pelgo::service
