#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "albums/vision.hpp"
#include "albums/vision_module.hpp"

namespace pelgo::service::albums {
namespace {

struct VisionModule {
  PelgoVisionMeasurePixels measure_pixels = nullptr;
  PelgoVisionFaceModelAvailable face_model_available = nullptr;
};

// Where the module may be: named by PELGO_VISION_MODULE, beside the running program (how it is
// shipped), else where this build tree put it (for the service and test binaries in sub-folders).
std::vector<std::filesystem::path> candidates() {
  if (const char* named = std::getenv("PELGO_VISION_MODULE"); named && *named) return {named};
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) out.push_back(exe.parent_path() / "pelgo-vision.so");
  out.emplace_back(PELGO_VISION_MODULE_BUILD_PATH);
  return out;
}

VisionModule load() {
  std::string errors;
  for (const auto& path : candidates()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      errors += "\n  " + path.string() + ": not found";
      continue;
    }
    // Never closed: the functions stay in use for the whole run.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      errors += "\n  " + std::string(dlerror());
      continue;
    }
    VisionModule m;
    m.measure_pixels = reinterpret_cast<PelgoVisionMeasurePixels>(dlsym(handle, kPelgoVisionMeasurePixels));
    m.face_model_available =
        reinterpret_cast<PelgoVisionFaceModelAvailable>(dlsym(handle, kPelgoVisionFaceModelAvailable));
    if (m.measure_pixels && m.face_model_available) return m;
    errors += "\n  " + path.string() + ": not a photo analysis module";
  }
  throw std::runtime_error("photo analysis is not available:" + errors);
}

const VisionModule& module() {
  // A failed load is tried again on the next call (a static's initialiser that throws runs
  // again), so the error reaches every caller.
  static const VisionModule loaded = load();
  return loaded;
}

}  // namespace

PhotoSignals measure_pixels(const media::Image& rgb) {
  PhotoSignals s;
  module().measure_pixels(&rgb, &s);
  return s;
}

bool face_model_available() { return module().face_model_available(); }

}  // namespace pelgo::service::albums
