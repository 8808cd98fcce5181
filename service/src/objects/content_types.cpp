/*
 * Decides which content type is recorded for an upload and which type and headers its bytes are
 * answered with. A declared type is first reduced to its bare lower-case form, then looked up in
 * the allow-list; only when nothing was declared does the key's extension decide. The same
 * reduction and lookup run again when bytes are answered, so a type that has left the list is
 * downgraded on reading as well. The code keeps no state: the two tables are constants and the
 * response passed in is the one thing it changes.
 */
#include "objects/content_types.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace pelgo::service {
namespace {

// Extension → type for keys stored without a declared type; every type here is allowed.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kByExtension{{
    {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},     {"png", "image/png"},   {"webp", "image/webp"},
    {"gif", "image/gif"},       {"tif", "image/tiff"},      {"tiff", "image/tiff"}, {"heic", "image/heic"},
    {"heif", "image/heif"},     {"avif", "image/avif"},     {"mp4", "video/mp4"},   {"m4v", "video/mp4"},
    {"mov", "video/quicktime"}, {"webm", "video/webm"},     {"mp3", "audio/mpeg"},  {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},       {"wav", "audio/wav"},       {"aac", "audio/aac"},   {"m4a", "audio/mp4"},
    {"pdf", "application/pdf"}, {"zip", "application/zip"}, {"mpeg", "video/mpeg"}, {"mpg", "video/mpeg"},
}};

// Types kept as declared. Camera RAW files have no registered types and travel as
// application/octet-stream, which is kept too.
constexpr std::array<std::string_view, 27> kAllowed{"image/jpeg",
                                                    "image/png",
                                                    "image/webp",
                                                    "image/gif",
                                                    "image/tiff",
                                                    "image/heic",
                                                    "image/heif",
                                                    "image/avif",
                                                    "video/mp4",
                                                    "video/quicktime",
                                                    "video/webm",
                                                    "video/mpeg",
                                                    "audio/mpeg",
                                                    "audio/mp3",
                                                    "audio/ogg",
                                                    "audio/wav",
                                                    "audio/x-wav",
                                                    "audio/wave",
                                                    "audio/aac",
                                                    "audio/mp4",
                                                    "audio/x-m4a",
                                                    "audio/webm",
                                                    "application/pdf",
                                                    "application/zip",
                                                    "application/x-zip-compressed",
                                                    "application/octet-stream",
                                                    "video/ogg"};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Reduces "Image/JPEG; q=1" to "image/jpeg", the form kAllowed is written in. Input with nothing
// before the semicolon gives "", which stored_content_type reads as undeclared.
std::string essence(const std::string& declared) {
  std::string_view t = declared;
  // Without a semicolon find gives npos, and substr then keeps the whole text.
  t = t.substr(0, t.find(';'));
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return lower(t);
}

std::string type_for_extension(const std::string& key) {
  const auto dot = key.rfind('.');
  const auto slash = key.rfind('/');
  // A dot before the last slash belongs to a folder name: "v1.2/photo" has no extension and is
  // opaque, while "v1.2/photo.JPG" goes on with "jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kOpaqueType;
  const std::string ext = lower(std::string_view(key).substr(dot + 1));
  for (auto [e, type] : kByExtension)
    if (ext == e) return std::string(type);
  return kOpaqueType;
}

bool allowed(const std::string& type) {
  return std::find(kAllowed.begin(), kAllowed.end(), type) != kAllowed.end();
}

}  // namespace

// The extension is a fallback for a missing type, not for a refused one: "text/html" with the key
// "a.jpg" is stored as opaque, not as image/jpeg. The extension's answer skips the allow-list
// check, so a type added to kByExtension must be in kAllowed too, or answer_type would turn it
// into a download.
std::string stored_content_type(const std::string& declared, const std::string& key) {
  const std::string type = essence(declared);
  if (type.empty()) return type_for_extension(key);
  return allowed(type) ? type : kOpaqueType;
}

void set_sandbox_headers(httplib::Response& res) {
  res.set_header("X-Content-Type-Options", "nosniff");
  // A sandbox policy without allowances blocks scripts and gives the document an origin of its
  // own.
  res.set_header("Content-Security-Policy", "sandbox");
}

// Sets no Content-Type itself; the caller has to send the returned one. An empty stored type is
// not on the list and so becomes opaque.
std::string answer_type(httplib::Response& res, const std::string& stored_type) {
  std::string type = essence(stored_type);
  if (!allowed(type)) type = kOpaqueType;
  // Tested after the downgrade, so one check covers both refused types and bytes stored as opaque
  // from the start.
  if (type == kOpaqueType) res.set_header("Content-Disposition", "attachment");
  return type;
}

}  // namespace pelgo::service
