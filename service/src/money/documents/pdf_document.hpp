#pragma once
// A plain text document laid out on A4 pages (48 pt margins) with Pango and written as PDF by
// cairo: titles, headings, paragraphs and two-column rows (label left, figure right). Pages
// break where the next block would not fit.
#include <string>
#include <vector>

namespace pelgo::service {

struct DocumentBlock {
  enum class Kind { Title, Heading, Text, Row, Total };
  Kind kind;
  std::string left;
  std::string right;  // rows and totals
};

// The PDF bytes.
std::string render_pdf(const std::vector<DocumentBlock>& blocks);

}  // namespace pelgo::service
