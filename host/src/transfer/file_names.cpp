/*
 * Turns requested names into paths within one folder that neither an earlier item of the job nor
 * the disk already uses.
 */
#include "transfer/file_names.hpp"

#include <system_error>

#include "base/utf8.hpp"

namespace pelgo::transfer {
namespace {

bool is_replaced(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == U'"' || c == U'%' || c == U'*' || c == U'/' ||
         c == U':' || c == U'<' || c == U'>' || c == U'?' || c == U'\\' || c == U'|';
}

}  // namespace

std::string sanitize_file_name(std::string_view name) {
  std::u32string text = utf8::decode(utf8::lossy(name)).value_or(U"");
  for (char32_t& c : text)
    if (is_replaced(c)) c = U'-';
  // White space goes before the leading dots: " ../a.txt " has become " ..-a.txt " above, is
  // trimmed to "..-a.txt" and ends as "-a.txt".
  std::size_t begin = 0, end = text.size();
  while (begin < end && utf8::is_white_space(text[begin])) ++begin;
  while (end > begin && utf8::is_white_space(text[end - 1])) --end;
  while (begin < end && text[begin] == U'.') ++begin;
  std::string out = utf8::encode(std::u32string_view(text).substr(begin, end - begin));
  return out.empty() ? "file" : out;
}

std::filesystem::path NameReservations::reserve(std::string_view file_name) {
  const std::string name = sanitize_file_name(file_name);
  // The last dot splits the name, so a taken "a.tar.gz" becomes "a.tar (1).gz"; without a dot the
  // number goes at the end.
  std::size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  std::filesystem::path candidate = folder_ / name;
  auto taken = [&](const std::filesystem::path& p) {
    // With an error code exists() returns false instead of throwing, so a path that can't be
    // checked counts as free.
    std::error_code ec;
    return reserved_.count(p) > 0 || std::filesystem::exists(p, ec);
  };
  for (int n = 1; taken(candidate); ++n)
    candidate = folder_ / (stem + " (" + std::to_string(n) + ")" + extension);
  reserved_.insert(candidate);
  return candidate;
}

std::filesystem::path part_file_path(const std::filesystem::path& final_path) {
  std::filesystem::path part = final_path;
  // Appends to the name without a separator: "a.jpg" gives "a.jpg.part" in the same folder.
  part += ".part";
  return part;
}

}  // namespace pelgo::transfer
