/*
 * Decodes a GIF's first frame from memory with giflib, which pulls its input through a callback
 * from a cursor owned by the calling function. The size query stops once the file is opened;
 * decoding goes on to check the declared screen, walk the records to the first image descriptor
 * and paint lines onto a blank canvas. Input is consumed strictly forward, so these steps share
 * one position and must keep their order.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

// giflib holds a raw pointer to this, so it must outlive the handle: declare it before calling
// open_gif.
struct Cursor {
  Bytes data;
  std::size_t pos = 0;
};

// Near the end of the data this returns fewer bytes than asked, which giflib treats as a read
// error; pos therefore never passes the end of the span.
int read_bytes(GifFileType* gif, GifByteType* buf, int n) {
  auto* c = static_cast<Cursor*>(gif->UserData);
  auto take = std::min<std::size_t>(std::size_t(n), c->data.size() - c->pos);
  std::memcpy(buf, c->data.data() + c->pos, take);
  c->pos += take;
  return int(take);
}

struct GifCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};

// giflib leaves some failures without a code, and GifErrorString() has no text for those.
std::string error_text(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "unexpected end of data";
}

// DGifOpen already reads the signature and the screen descriptor, so SWidth and SHeight are filled
// in on return.
std::unique_ptr<GifFileType, GifCloser> open_gif(Cursor& c) {
  if (c.data.empty()) throw MediaError("file is empty");
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&c, read_bytes, &err));
  if (!gif) throw MediaError("not a readable GIF: " + error_text(err));
  return gif;
}

[[noreturn]] void corrupt(const GifFileType* gif) {
  throw MediaError("corrupt GIF: " + error_text(gif->Error));
}

// LZW codes of at most 12 bits stand for runs of at most 4096 pixels.
constexpr std::uint64_t kMaxPixelsPerByte = 4096;

// Skips extensions up to the first frame's descriptor, keeping its transparency.
GraphicsControlBlock seek_first_frame(GifFileType* gif) {
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) corrupt(gif);
    if (type == TERMINATE_RECORD_TYPE) throw MediaError("corrupt GIF: no picture");
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) corrupt(gif);
      return gcb;
    }
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) corrupt(gif);
    // block[0] is the length of the sub-block and its payload starts one byte later.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
      DGifExtensionToGCB(block[0], block + 1, &gcb);
    // The remaining sub-blocks must be drained until giflib sets block to null; otherwise the next
    // record type would be read from the middle of the extension.
    while (block)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) corrupt(gif);
  }
}

}  // namespace

bool looks_like_gif(Bytes data) { return has_magic(data, 0, "GIF87a") || has_magic(data, 0, "GIF89a"); }

ImageSize gif_size(Bytes data) {
  Cursor c{data};
  auto gif = open_gif(c);
  return {std::uint32_t(gif->SWidth), std::uint32_t(gif->SHeight)};
}

// The first frame on its logical screen; uncovered or transparent pixels are transparent black.
// Only that frame is read, a line at a time, straight into the result.
Image decode_gif(Bytes data, int channels) {
  Cursor c{data};
  auto gif = open_gif(c);
  // A negative side becomes 0, which the size check then refuses, instead of wrapping to a huge
  // unsigned value.
  const std::uint32_t sw = std::uint32_t(std::max(gif->SWidth, 0)),
                      sh = std::uint32_t(std::max(gif->SHeight, 0));
  check_declared_size(sw, sh, data.size(), kMaxPixelsPerByte);
  check_decode_memory(sw, sh, std::uint64_t(channels));
  const GraphicsControlBlock gcb = seek_first_frame(gif.get());
  const GifImageDesc& d = gif->Image;
  if (d.Width <= 0 || d.Height <= 0)
    throw MediaError("corrupt GIF: frame of " + std::to_string(d.Width) + "x" + std::to_string(d.Height) +
                     " pixels");
  // The frame declares its size separately from the screen, and it sets the line buffer and the
  // loop count. A 65535x65535 frame on a tiny screen is refused unless the file has at least
  // 1048544 bytes.
  check_declared_size(std::uint32_t(d.Width), std::uint32_t(d.Height), data.size(), kMaxPixelsPerByte);
  // A frame's own colour table takes precedence over the global one.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map) throw MediaError("corrupt GIF: no colour table");

  Image img = Image::blank(sw, sh, channels);
  std::vector<GifPixelType> line(std::size_t(d.Width));
  auto paint = [&](std::int64_t y) {
    const std::int64_t ty = std::int64_t(d.Top) + y;
    if (ty < 0 || ty >= std::int64_t(sh)) return;
    for (std::int64_t x = 0; x < d.Width; ++x) {
      const std::int64_t tx = std::int64_t(d.Left) + x;
      if (tx < 0 || tx >= std::int64_t(sw)) continue;
      const int idx = line[std::size_t(x)];
      // Skipped pixels keep the canvas's zeros; the second test also stops an index beyond the
      // table from reading outside it.
      if (idx == gcb.TransparentColor || idx >= map->ColorCount) continue;
      std::uint8_t* p = img.row(std::uint32_t(ty)) + std::size_t(tx) * std::size_t(channels);
      p[0] = map->Colors[idx].Red;
      p[1] = map->Colors[idx].Green;
      p[2] = map->Colors[idx].Blue;
      if (channels == 4) p[3] = 255;
    }
  };
  auto read_line = [&] {
    if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) corrupt(gif.get());
  };
  if (d.Interlace) {
    // Interlaced lines arrive in four passes: for a height of 10, rows 0 and 8, then 4, then 2 and
    // 6, then 1, 3, 5, 7 and 9.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < d.Height; y += step[pass]) {
        read_line();
        paint(y);
      }
  } else {
    for (int y = 0; y < d.Height; ++y) {
      // Lines that paint will clip are still decoded, because each one continues the same LZW
      // stream.
      read_line();
      paint(y);
    }
  }
  return img;
}

}  // namespace pelgo::media
