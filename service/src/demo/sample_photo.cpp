/*
 * Paints an RGB picture pixel by pixel from formulas and compresses it to a JPEG held in a string.
 * The seed sets the tint, the sun's place and the shape of the hills, so the same arguments paint
 * the same pixels.
 */
#include "demo/sample_photo.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pelgo::service {
namespace {
struct TjDeleter {
  void operator()(void* h) const { tjDestroy(h); }
};
struct TjBufferDeleter {
  void operator()(unsigned char* p) const { tjFree(p); }
};
// The sums below can pass 255, for instance near the sun, and converting an out-of-range double to
// a byte is undefined.
std::uint8_t clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }
}  // namespace

std::string sample_photo_jpeg(int width, int height, std::uint32_t seed) {
  // Seed 1 gives hue 0.37, sun_x 0.73 and sun_y 0.34.
  const double hue = (seed * 37 % 100) / 100.0;
  const double sun_x = 0.2 + (seed * 53 % 60) / 100.0, sun_y = 0.25 + (seed * 29 % 20) / 100.0;
  const double hill_phase = seed * 0.7;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    double fy = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      double fx = static_cast<double>(x) / width;
      // The two waves add at most 0.09 either way, so the horizon stays between 0.53 and 0.71 and
      // neither division below meets a zero.
      double horizon =
          0.62 + 0.06 * std::sin(fx * 6.0 + hill_phase) + 0.03 * std::sin(fx * 17.0 + hill_phase * 2);
      double r, g, b;
      if (fy < horizon) {
        double t = fy / horizon;
        r = 90 + 150 * t + 40 * hue;
        g = 120 + 90 * t;
        b = 210 - 60 * t + 30 * (1 - hue);
        // Scaling by width / height keeps the sun round in pictures that are not square.
        double d = std::hypot((fx - sun_x) * width / height, fy - sun_y);
        double glow = std::exp(-d * d * 60.0);
        r += 120 * glow;
        g += 100 * glow;
        b += 40 * glow;
      } else {
        double t = (fy - horizon) / (1 - horizon);
        r = 60 + 40 * hue - 30 * t;
        g = 100 + 30 * std::sin(fx * 40) - 40 * t;
        b = 50 - 20 * t;
      }
      std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
      rgb[i] = clamp8(r);
      rgb[i + 1] = clamp8(g);
      rgb[i + 2] = clamp8(b);
    }
  }
  std::unique_ptr<void, TjDeleter> tj(tjInitCompress());
  if (!tj) throw std::runtime_error("cannot start the JPEG encoder");
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj.get(), rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 85,
                  TJFLAG_FASTDCT) != 0)
    throw std::runtime_error(std::string("cannot encode a sample photo: ") + tjGetErrorStr2(tj.get()));
  // The encoder allocated this buffer, so it must go back through tjFree; the string returned is a
  // copy.
  std::unique_ptr<unsigned char, TjBufferDeleter> owned(out);
  return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace pelgo::service
