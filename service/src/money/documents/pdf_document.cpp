/*
 * Lays blocks out from top to bottom on fixed-size pages and returns the finished PDF as a string.
 * render_pdf measures each block with Pango, asks Page for room, draws at the current height and
 * then moves down; Page holds that height and starts a new page when needed. Cairo hands the
 * output to append, which collects it in the string. The order of measuring, reserving, drawing
 * and advancing matters, because draw neither checks for space nor moves the position.
 */
#include "money/documents/pdf_document.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace pelgo::service {

namespace {

constexpr double kPageWidth = 595.28, kPageHeight = 841.89, kMargin = 48;

// One deleter for the cairo and Pango handles, so unique_ptr frees them on each way out, including
// exceptions.
struct Deleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { cairo_destroy(c); }
  void operator()(PangoLayout* l) const { g_object_unref(l); }
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};

// closure is the std::string passed when the surface was created; cairo may call this many times
// with successive pieces of the file.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

const char* font_of(DocumentBlock::Kind kind) {
  switch (kind) {
    case DocumentBlock::Kind::Title:
      return "DejaVu Sans Bold 18";
    case DocumentBlock::Kind::Heading:
      return "DejaVu Sans Bold 12";
    case DocumentBlock::Kind::Total:
      return "DejaVu Sans Bold 10";
    default:
      return "DejaVu Sans 10";
  }
}

class Page {
 public:
  explicit Page(cairo_t* cr) : cr_(cr) {}

  // A laid-out text of `width` points (0: unbounded), in the block's font.
  std::unique_ptr<PangoLayout, Deleter> layout(const std::string& text, DocumentBlock::Kind kind,
                                               double width) {
    std::unique_ptr<PangoLayout, Deleter> l(pango_cairo_create_layout(cr_));
    std::unique_ptr<PangoFontDescription, Deleter> font(pango_font_description_from_string(font_of(kind)));
    // The layout keeps its own copy of the description, so font may be freed when this method
    // returns.
    pango_layout_set_font_description(l.get(), font.get());
    if (width > 0) {
      // Pango measures in units of 1/PANGO_SCALE point, hence the scaling here and the division in
      // height_of and width_of.
      pango_layout_set_width(l.get(), static_cast<int>(width * PANGO_SCALE));
      pango_layout_set_wrap(l.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(l.get(), text.c_str(), static_cast<int>(text.size()));
    return l;
  }

  static double height_of(PangoLayout* l) {
    int w = 0, h = 0;
    pango_layout_get_size(l, &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
  }
  static double width_of(PangoLayout* l) {
    int w = 0, h = 0;
    pango_layout_get_size(l, &w, &h);
    return static_cast<double>(w) / PANGO_SCALE;
  }

  void draw(PangoLayout* l, double x) {
    cairo_move_to(cr_, x, y_);
    pango_cairo_show_layout(cr_, l);
  }

  // Room for `height` more points, else a new page.
  void reserve(double height) {
    // The second test keeps a block taller than a whole page from leaving an empty page before it;
    // such a block is drawn from the top margin and runs past the bottom.
    if (y_ + height > kPageHeight - kMargin && y_ > kMargin) {
      cairo_show_page(cr_);
      y_ = kMargin;
    }
  }
  void advance(double h) { y_ += h; }
  void rule() {
    cairo_set_line_width(cr_, 0.5);
    cairo_move_to(cr_, kMargin, y_ + 2);
    cairo_line_to(cr_, kPageWidth - kMargin, y_ + 2);
    cairo_stroke(cr_);
    // render_pdf reserves these same 6 points for a Total, so change both together.
    y_ += 6;
  }

 private:
  cairo_t* cr_;
  // Top edge of the next block, in points from the top of the page.
  double y_ = kMargin;
};

}  // namespace

std::string render_pdf(const std::vector<DocumentBlock>& blocks) {
  // Declared outside the inner block because the surface writes into it until it is finished and
  // destroyed.
  std::string bytes;
  {
    std::unique_ptr<cairo_surface_t, Deleter> surface(
        cairo_pdf_surface_create_for_stream(append, &bytes, kPageWidth, kPageHeight));
    std::unique_ptr<cairo_t, Deleter> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
    Page page(cr.get());
    const double content = kPageWidth - 2 * kMargin;
    for (const DocumentBlock& b : blocks) {
      using K = DocumentBlock::Kind;
      if (b.kind == K::Row || b.kind == K::Total) {
        auto right = page.layout(b.right, b.kind, 0);
        double right_width = Page::width_of(right.get());
        // The figure keeps its full width and the label wraps in what is left. With 499.28 points
        // of content and a figure 60 wide, the label gets 427.28 after the gap of 12; it gets at
        // least 40.
        auto left = page.layout(b.left, b.kind, std::max(40.0, content - right_width - 12));
        double h = std::max(Page::height_of(left.get()), Page::height_of(right.get())) + 4;
        page.reserve(h + (b.kind == K::Total ? 6 : 0));
        if (b.kind == K::Total) page.rule();
        page.draw(left.get(), kMargin);
        page.draw(right.get(), kPageWidth - kMargin - right_width);
        page.advance(h);
      } else {
        auto l = page.layout(b.left, b.kind, content);
        double gap = b.kind == K::Title ? 12 : b.kind == K::Heading ? 8 : 4;
        double h = Page::height_of(l.get());
        // A heading reserves 14 points beyond its own height and gap, of which the next line uses
        // 10 as space above it.
        page.reserve(h + gap + (b.kind == K::Heading ? 14 : 0));
        if (b.kind == K::Heading) page.advance(10);
        page.draw(l.get(), kMargin);
        page.advance(h + gap);
      }
    }
    // Finishing writes the last page and the end of the file, so the status must be read
    // afterwards to catch errors from that step.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("could not write the PDF");
  }
  return bytes;
}

}  // namespace pelgo::service
