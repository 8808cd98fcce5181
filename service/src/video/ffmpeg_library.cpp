#include "video/ffmpeg_library.hpp"

#include <dlfcn.h>

#include <string>

#include "video/frame_grabber.hpp"

namespace pelgo::service {
namespace {

// The sonames of the versions the headers describe, e.g. "libavformat.so.59".
#define PELGO_SONAME(library, MAJOR) "lib" #library ".so." AV_STRINGIFY(MAJOR)

void* open_library(const char* soname) {
  // Never closed: the functions stay in use for the whole run.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw VideoError(std::string("FFmpeg is not available: ") + dlerror());
  return handle;
}

FFmpeg load() {
  void* avutil = open_library(PELGO_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR));
  void* avcodec = open_library(PELGO_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR));
  void* avformat = open_library(PELGO_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR));
  void* swscale = open_library(PELGO_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR));
  FFmpeg f;
#define PELGO_FFMPEG_LOAD(library, name)                               \
  f.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!f.name) throw VideoError("FFmpeg's " #library " has no " #name);
  PELGO_FFMPEG_FUNCTIONS(PELGO_FFMPEG_LOAD)
#undef PELGO_FFMPEG_LOAD
  return f;
}

}  // namespace

const FFmpeg& ffmpeg() {
  // A failed load is tried again on the next call (a static's initialiser that throws runs
  // again), so the error reaches every caller.
  static const FFmpeg loaded = load();
  return loaded;
}

}  // namespace pelgo::service
