/*
 * Decodes GIFs held in memory with giflib, which pulls its input through a callback that advances
 * a Cursor. Opening parses just the header, which is enough for gif_size; decode_gif goes on to
 * check the screen size, load the frames and paint the first one onto an RGBA canvas. giflib keeps
 * the address of the Cursor, so callers declare it before the handle and it outlives it.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <gif_lib.h>

#include "media/codecs.hpp"

namespace pelgo::media {

namespace {

struct Cursor {
  Bytes data;
  std::size_t pos = 0;
};

int read_bytes(GifFileType* gif, GifByteType* buf, int n) {
  auto* c = static_cast<Cursor*>(gif->UserData);
  // With 10 bytes left and 16 asked for, this hands over 10, and 0 after that; giflib treats a
  // short count as a read error.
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

std::unique_ptr<GifFileType, GifCloser> open_gif(Cursor& c) {
  if (c.data.empty()) throw MediaError("file is empty");
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&c, read_bytes, &err));
  if (!gif) throw MediaError(std::string("not a readable GIF: ") + GifErrorString(err));
  return gif;
}

}  // namespace

ImageSize gif_size(Bytes data) {
  Cursor c{data};
  auto gif = open_gif(c);
  return {std::uint32_t(gif->SWidth), std::uint32_t(gif->SHeight)};
}

// The first frame on its logical screen; uncovered or transparent pixels are transparent black.
Image decode_gif(Bytes data, int channels) {
  Cursor c{data};
  auto gif = open_gif(c);
  check_pixel_limit(gif->SWidth, gif->SHeight);
  if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1)
    throw MediaError(std::string("corrupt GIF: ") + GifErrorString(gif->Error));
  const SavedImage& frame = gif->SavedImages[0];
  const GifImageDesc& d = frame.ImageDesc;
  // A frame's own colour table takes precedence over the one shared by the whole file.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map) throw MediaError("corrupt GIF: no colour table");
  GraphicsControlBlock gcb{};
  // The lookup below leaves gcb untouched when the frame has no control block; a zero here would
  // then make colour index 0 transparent.
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif.get(), 0, &gcb);

  Image img = Image::blank(std::uint32_t(gif->SWidth), std::uint32_t(gif->SHeight), 4);
  for (int y = 0; y < d.Height; ++y) {
    int ty = d.Top + y;
    // A frame may stick out of the screen, so what lies outside is dropped: with Left 5 on a
    // screen 8 wide, only x 0 to 2 are drawn.
    if (ty < 0 || ty >= gif->SHeight) continue;
    for (int x = 0; x < d.Width; ++x) {
      int tx = d.Left + x;
      if (tx < 0 || tx >= gif->SWidth) continue;
      int idx = frame.RasterBits[std::size_t(y) * d.Width + x];
      // Skipped pixels keep the zeros that Image::blank put there.
      if (idx == gcb.TransparentColor || idx >= map->ColorCount) continue;
      std::uint8_t* p = img.row(std::uint32_t(ty)) + std::size_t(tx) * 4;
      p[0] = map->Colors[idx].Red;
      p[1] = map->Colors[idx].Green;
      p[2] = map->Colors[idx].Blue;
      p[3] = 255;
    }
  }
  return convert_channels(std::move(img), channels);
}

}  // namespace pelgo::media
