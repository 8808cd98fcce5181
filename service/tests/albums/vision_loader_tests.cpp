// The photo measurements live in a module opened on first use: a missing or foreign module is a
// clear error that the next call can recover from, and the real one measures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <algorithm>

#include "albums/vision.hpp"

namespace albums = pelgo::service::albums;
namespace fs = std::filesystem;

namespace {

std::string error_with_module(const std::string& path) {
  ::setenv("PELGO_VISION_MODULE", path.c_str(), 1);
  try {
    albums::measure_pixels(pelgo::media::Image::blank(8, 8, 3));
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(VisionModule, RefusesAMissingOrForeignModuleThenLoadsTheRealOne) {
  const fs::path dir = fs::temp_directory_path() / ("pelgo-vision-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path text = dir / "not-a-module.so";
  std::ofstream(text) << "plain text";

  const std::string missing = error_with_module((dir / "absent.so").string());
  EXPECT_NE(missing.find("photo analysis is not available"), std::string::npos) << missing;
  EXPECT_NE(missing.find("absent.so: not found"), std::string::npos) << missing;
  const std::string foreign = error_with_module(text.string());
  EXPECT_NE(foreign.find("photo analysis is not available"), std::string::npos) << foreign;
  EXPECT_NE(foreign.find("not-a-module.so"), std::string::npos) << foreign;

  ::unsetenv("PELGO_VISION_MODULE");
  auto grey = pelgo::media::Image::blank(64, 48, 3);
  std::fill(grey.pixels.begin(), grey.pixels.end(), std::uint8_t(128));
  const albums::PhotoSignals s = albums::measure_pixels(grey);
  EXPECT_NEAR(s.brightness, 0.502, 0.001);
  EXPECT_TRUE(s.black_and_white);
  EXPECT_TRUE(s.faces.empty());
  fs::remove_all(dir);
}
