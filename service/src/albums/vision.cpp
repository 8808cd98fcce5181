// pelgo-vision.so: the pixel measurements of one upright analysis picture, with OpenCV: tone,
// focus, exposure, perceptual hash and frontal faces (the Haar cascade that opencv-data ships).
#include "albums/vision_module.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace pelgo::service::albums {
namespace {

// The directory named in the environment is tried before the system ones. The error_code overload
// makes an unreadable path count as not found instead of throwing; an empty result means no model.
std::string face_model_path() {
  std::vector<std::filesystem::path> roots;
  if (const char* dir = std::getenv("PELGO_OPENCV_DATA")) roots.emplace_back(dir);
  roots.emplace_back("/usr/share/opencv4");
  roots.emplace_back("/usr/local/share/opencv4");
  for (const auto& root : roots) {
    auto file = root / "haarcascades" / "haarcascade_frontalface_alt2.xml";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file.string();
  }
  return {};
}

// A cascade holds scratch state while detecting, so each thread keeps its own.
cv::CascadeClassifier* thread_face_model() {
  thread_local std::unique_ptr<cv::CascadeClassifier> model;
  thread_local bool tried = false;
  // 'tried' is set before loading, so a failed load is not repeated and the message appears once
  // per thread. The returned pointer belongs to the calling thread and must not be handed to
  // another.
  if (!tried) {
    tried = true;
    const std::string path = face_model_path();
    auto m = std::make_unique<cv::CascadeClassifier>();
    if (!path.empty() && m->load(path))
      model = std::move(m);
    else
      std::fprintf(stderr, "[albums] no face model found; photos are analysed without faces\n");
  }
  return model.get();
}

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Shrinks the picture to 32 by 32 and keeps the 64 lowest frequencies of its cosine transform, so
// fine detail and size hardly affect the hash. Bit i stands for row i / 8, column i % 8, and is
// set when that coefficient is above the median: bit 10 is row 1, column 2.
std::uint64_t dct_hash(const cv::Mat& grey) {
  cv::Mat small, f, d;
  cv::resize(grey, small, {32, 32}, 0, 0, cv::INTER_AREA);
  small.convertTo(f, CV_32F);
  cv::dct(f, d);
  std::vector<float> low;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) low.push_back(d.at<float>(y, x));
  // The first coefficient carries the overall brightness and is left out of the median, though it
  // still gets bit 0. nth_element reorders this copy only, because the bits below need 'low' in
  // its original order.
  std::vector<float> ac(low.begin() + 1, low.end());
  std::nth_element(ac.begin(), ac.begin() + ac.size() / 2, ac.end());
  const float median = ac[ac.size() / 2];
  std::uint64_t hash = 0;
  for (int i = 0; i < 64; ++i)
    if (low[i] > median) hash |= std::uint64_t(1) << i;
  return hash;
}

// Focus lives where the subject is: the sharpest tile speaks for the photo, so a sharp
// subject on a soft background still counts as sharp.
double sharpest_tile_laplacian(const cv::Mat& grey) {
  cv::Mat lap;
  // Floating-point output keeps the negative responses, which an 8-bit result would cut to 0.
  cv::Laplacian(grey, lap, CV_64F, 3);
  double best = 0;
  const int tiles = 4;
  for (int ty = 0; ty < tiles; ++ty)
    for (int tx = 0; tx < tiles; ++tx) {
      // Multiplying before dividing lets the tiles cover every pixel once: a width of 10 is cut at
      // 0, 2, 5, 7 and 10. Tiles under 3 pixels on a side are skipped, and if all of them are, the
      // result is 0.
      const int x0 = grey.cols * tx / tiles, x1 = grey.cols * (tx + 1) / tiles;
      const int y0 = grey.rows * ty / tiles, y1 = grey.rows * (ty + 1) / tiles;
      if (x1 - x0 < 3 || y1 - y0 < 3) continue;
      cv::Scalar mean, dev;
      cv::meanStdDev(lap(cv::Rect(x0, y0, x1 - x0, y1 - y0)), mean, dev);
      best = std::max(best, dev[0] * dev[0]);
    }
  return best;
}

std::vector<Box> frontal_faces(const cv::Mat& grey) {
  cv::CascadeClassifier* model = thread_face_model();
  if (!model) return {};
  cv::Mat eq;
  cv::equalizeHist(grey, eq);
  // Faces smaller than a twentieth of the longer side are ignored, but the limit never falls below
  // 20 pixels: 50 for a 1000-pixel picture, 20 for a 300-pixel one.
  const int min_side = std::max(20, std::max(grey.cols, grey.rows) / 20);
  std::vector<cv::Rect> found;
  model->detectMultiScale(eq, found, 1.1, 4, 0, {min_side, min_side});
  // Puts the largest face first and breaks ties by x, then y, so the order does not depend on how
  // the detector lists them.
  std::sort(found.begin(), found.end(), [](const cv::Rect& a, const cv::Rect& b) {
    return a.area() != b.area() ? a.area() > b.area() : (a.x != b.x ? a.x < b.x : a.y < b.y);
  });
  std::vector<Box> boxes;
  boxes.reserve(found.size());
  for (const auto& r : found)
    boxes.push_back({round3(double(r.x) / grey.cols), round3(double(r.y) / grey.rows),
                     round3(double(r.width) / grey.cols), round3(double(r.height) / grey.rows)});
  return boxes;
}

PhotoSignals measure_pixels(const media::Image& rgb) {
  PhotoSignals s;
  // An empty picture returns the default signals, as the shares below divide by the pixel count.
  if (rgb.width == 0 || rgb.height == 0) return s;
  // Wraps the caller's pixels without copying them. The cast is needed because cv::Mat takes a
  // mutable pointer, so src must only be read; the stride lets rows carry padding.
  const cv::Mat src(static_cast<int>(rgb.height), static_cast<int>(rgb.width), CV_8UC3,
                    const_cast<std::uint8_t*>(rgb.pixels.data()), rgb.stride());
  cv::Mat grey;
  cv::cvtColor(src, grey, cv::COLOR_RGB2GRAY);
  const double pixels = double(grey.total());

  cv::Scalar mean, dev;
  cv::meanStdDev(grey, mean, dev);
  s.brightness = round3(mean[0] / 255.0);
  s.contrast = round3(dev[0] / 255.0);
  s.clipped_highlights = round3(cv::countNonZero(grey >= 250) / pixels);
  s.crushed_shadows = round3(cv::countNonZero(grey <= 5) / pixels);

  // Chroma and hue: HSV's value minus its minimum channel is the chroma.
  cv::Mat hsv;
  cv::cvtColor(src, hsv, cv::COLOR_RGB2HSV_FULL);
  std::vector<cv::Mat> hsv_planes;
  cv::split(hsv, hsv_planes);
  std::vector<cv::Mat> rgb_planes;
  cv::split(src, rgb_planes);
  cv::Mat lo, chroma;
  cv::min(rgb_planes[0], rgb_planes[1], lo);
  cv::min(lo, rgb_planes[2], lo);
  // A pixel of 200, 150, 120 has the value 200 and the minimum 120, so its chroma is 80.
  cv::subtract(hsv_planes[2], lo, chroma);
  s.colourfulness = round3(cv::mean(chroma)[0] / 255.0);
  // Nearly grey pixels have no dependable hue, so they are kept out of the tone count. Below 1%
  // coloured pixels the photo counts as black and white, and below 5% its tone is neutral.
  const cv::Mat coloured = chroma > 20;
  const double coloured_share = cv::countNonZero(coloured) / pixels;
  s.black_and_white = coloured_share < 0.01;
  if (s.black_and_white) {
    s.dominant_tone = "monochrome";
  } else {
    // Hue 0..255 around the circle: reds, oranges, yellows and magentas are warm; greens to
    // blues are cool.
    const cv::Mat& hue = hsv_planes[0];
    // Warm hues wrap around the end of the circle, so they take two ranges joined by "or". Hues
    // from 50 to 84 and from 185 to 214 count for neither side.
    const cv::Mat warm_hue = (hue < 50) | (hue >= 215);
    const cv::Mat cool_hue = (hue >= 85) & (hue < 185);
    const double warm = cv::countNonZero(warm_hue & coloured), cool = cv::countNonZero(cool_hue & coloured);
    // One side must outnumber the other by more than half: 300 warm against 100 cool pixels is
    // warm, but 300 against 250 is neutral.
    s.dominant_tone = coloured_share < 0.05 ? "neutral"
                      : warm > 1.5 * cool   ? "warm"
                      : cool > 1.5 * warm   ? "cool"
                                            : "neutral";
  }

  s.sharpness = std::round(sharpest_tile_laplacian(grey) * 10.0) / 10.0;
  cv::Mat edges;
  cv::Canny(grey, edges, 50, 150);
  s.edge_density = round3(cv::countNonZero(edges) / pixels);
  s.phash = dct_hash(grey);
  s.faces = frontal_faces(grey);
  if (!s.faces.empty()) s.faces_direction = "forward";
  return s;
}

}  // namespace
}  // namespace pelgo::service::albums

extern "C" {

// C linkage and default visibility let the loader find this function by its plain name with dlsym.
// Both pointers are dereferenced, so neither may be null, and *out is overwritten as a whole.
__attribute__((visibility("default"))) void pelgo_vision_measure_pixels(
    const pelgo::media::Image* rgb, pelgo::service::albums::PhotoSignals* out) {
  *out = pelgo::service::albums::measure_pixels(*rgb);
}

// Loads the model for the calling thread if that has not been tried yet, so the first call can be
// slow and the answer holds for this thread.
__attribute__((visibility("default"))) bool pelgo_vision_face_model_available() {
  return pelgo::service::albums::thread_face_model() != nullptr;
}

// The loader casts dlsym's untyped pointers to these types, where a mismatch would go unnoticed,
// so a changed signature has to fail the build here.
static_assert(std::is_same_v<decltype(&pelgo_vision_measure_pixels), PelgoVisionMeasurePixels>);
static_assert(std::is_same_v<decltype(&pelgo_vision_face_model_available), PelgoVisionFaceModelAvailable>);
}
