#include "media/raw_develop.hpp"

#include <memory>
#include <string>

#include <libraw/libraw.h>

#include "media/timed_task.hpp"

namespace pelgo::media {

namespace {
[[noreturn]] void fail(const char* step, int rc) {
  if (rc == LIBRAW_CANCELLED_BY_CALLBACK) throw MediaError("RAW development stopped: the time limit passed");
  throw MediaError(std::string("RAW ") + step + " failed: " + libraw_strerror(rc));
}

// LibRaw asks between its stages whether to go on; a task whose command has timed out stops.
int past_deadline(void* deadline, LibRaw_progress, int, int) {
  const auto& d = *static_cast<const Deadline*>(deadline);
  return d && std::chrono::steady_clock::now() >= *d ? 1 : 0;
}
}  // namespace

std::optional<Image> develop_raw(Bytes data) {
  if (data.empty()) return std::nullopt;
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  int rc = raw->open_buffer(const_cast<std::uint8_t*>(data.data()), data.size());
  if (rc != LIBRAW_SUCCESS) {
    if (rc == LIBRAW_FILE_UNSUPPORTED || rc == LIBRAW_IO_ERROR || rc == LIBRAW_DATA_ERROR)
      return std::nullopt;
    fail("open", rc);
  }
  // LibRaw's mosaic (16-bit) and working image (4 x 16-bit), its 8-bit output and our copy.
  check_decode_memory(raw->imgdata.sizes.width, raw->imgdata.sizes.height, 16);
  raw->imgdata.params.output_bps = 8;
  const Deadline deadline = task_deadline();
  raw->set_progress_handler(past_deadline, const_cast<Deadline*>(&deadline));
  if ((rc = raw->unpack()) != LIBRAW_SUCCESS) fail("unpack", rc);
  if ((rc = raw->dcraw_process()) != LIBRAW_SUCCESS) fail("development", rc);
  // The memory image carries the file's flip (rotation and mirroring) already applied.
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> mem(
      raw->dcraw_make_mem_image(&rc), LibRaw::dcraw_clear_mem);
  if (!mem) fail("output", rc);
  if (mem->type != LIBRAW_IMAGE_BITMAP || mem->bits != 8 || (mem->colors != 3 && mem->colors != 1))
    throw MediaError("RAW development produced an unexpected pixel layout");
  Image img = Image::uninitialised(mem->width, mem->height, 3);
  const std::uint8_t* s = mem->data;
  std::uint8_t* d = img.pixels.data();
  for (std::size_t i = 0, n = std::size_t(mem->width) * mem->height; i < n; ++i, d += 3, s += mem->colors) {
    d[0] = s[0];
    d[1] = s[mem->colors == 3 ? 1 : 0];
    d[2] = s[mem->colors == 3 ? 2 : 0];
  }
  return img;
}

}  // namespace pelgo::media
