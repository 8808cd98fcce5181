// Windows icons: a directory of pictures, each a PNG or a BMP without its file header. The
// largest one is decoded by the PNG or BMP decoder.
#include <cstring>
#include <vector>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
void put_le32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// The sides and depth are the directory's claims and serve only to choose a picture; data is a
// view into the caller's bytes.
struct Entry {
  std::uint32_t width, height, bits;
  Bytes data;
};

// One entry pointing outside the file rejects the whole icon, even if another entry is intact.
std::vector<Entry> directory(Bytes d) {
  if (d.empty()) throw MediaError("file is empty");
  if (d.size() < 6 || le16(d.data()) != 0 || (le16(d.data() + 2) != 1 && le16(d.data() + 2) != 2))
    throw MediaError("not a readable icon");
  const std::size_t count = le16(d.data() + 4);
  if (count == 0 || d.size() < 6 + count * 16) throw MediaError("corrupt icon: directory is cut short");
  std::vector<Entry> out;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = d.data() + 6 + i * 16;
    const std::uint32_t size = le32(e + 8), offset = le32(e + 12);
    // Subtracting after the offset is known to fit avoids a 32-bit wrap: offset 4294967290 plus
    // size 10 would come to 4 and look valid.
    if (offset > d.size() || size > d.size() - offset || size == 0)
      throw MediaError("corrupt icon: picture outside the file");
    // A side is stored in one byte, so 0 stands for 256.
    out.push_back({e[0] ? e[0] : 256u, e[1] ? e[1] : 256u, le16(e + 6), d.subspan(offset, size)});
  }
  return out;
}

// Needs a non-empty list, which directory guarantees by refusing a count of 0. Equal areas go to
// the greater depth, and full ties keep the earlier entry. The result refers into the list, so the
// list must outlive it.
const Entry& largest(const std::vector<Entry>& entries) {
  const Entry* best = &entries.front();
  for (const Entry& e : entries) {
    const std::uint64_t area = std::uint64_t(e.width) * e.height,
                        best_area = std::uint64_t(best->width) * best->height;
    if (area > best_area || (area == best_area && e.bits > best->bits)) best = &e;
  }
  return *best;
}

// An icon's BMP stores the colour picture and a 1-bit mask under one header whose height counts
// both; a file header in front and the height halved make it an ordinary BMP of the colours.
std::vector<std::uint8_t> as_bmp_file(Bytes dib) {
  if (dib.size() < 40) throw MediaError("corrupt icon: bitmap header is cut short");
  const std::uint32_t header = le32(dib.data());
  const std::uint16_t bits = le16(dib.data() + 14);
  if (header < 40 || header > dib.size()) throw MediaError("corrupt icon: bad bitmap header");
  std::uint32_t colours = le32(dib.data() + 32);
  // A count of 0 means the full palette for the depth, so 4 bits give 16 colours.
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  if (colours > 256) throw MediaError("corrupt icon: bad palette");
  std::vector<std::uint8_t> bmp(14 + dib.size());
  bmp[0] = 'B';
  bmp[1] = 'M';
  put_le32(bmp.data() + 2, std::uint32_t(bmp.size()));
  // Pixels follow both headers and a palette of four bytes per colour: a 40-byte header with 16
  // colours puts them at 14 + 40 + 64 = 118.
  put_le32(bmp.data() + 10, 14 + header + colours * 4);
  std::memcpy(bmp.data() + 14, dib.data(), dib.size());
  const auto height = std::int32_t(le32(dib.data() + 8));
  // Halving as a signed number keeps the sign of a negative height; 64 stored rows become 32.
  put_le32(bmp.data() + 14 + 8, std::uint32_t(height / 2));
  return bmp;
}

}  // namespace

// The leading bytes alone are a weak signature, so the first directory entry must also make sense:
// its reserved byte is 0 and its picture lies inside the file, past the 22 bytes of header and
// first entry.
bool looks_like_ico(Bytes d) {
  if (d.size() < 22 || le16(d.data()) != 0 || le16(d.data() + 2) != 1 || le16(d.data() + 4) == 0)
    return false;
  const std::uint32_t size = le32(d.data() + 14), offset = le32(d.data() + 18);
  return d[9] == 0 && size > 0 && offset >= 22 && offset <= d.size() && size <= d.size() - offset;
}

// The answer comes from the chosen picture's own header, not from the directory's sides.
ImageSize ico_size(Bytes data) {
  const auto entries = directory(data);
  const Entry& e = largest(entries);
  if (looks_like_png(e.data)) return png_size(e.data);
  const auto bmp = as_bmp_file(e.data);
  return stb_size(bmp);
}

// The chosen entry lives in entries and the rebuilt bitmap in bmp, so both must stay alive until
// the decoder returns.
Image decode_ico(Bytes data, int channels) {
  const auto entries = directory(data);
  const Entry& e = largest(entries);
  if (looks_like_png(e.data)) return decode_png(e.data, channels);
  const auto bmp = as_bmp_file(e.data);
  return decode_stb(bmp, channels);
}

}  // namespace pelgo::media
