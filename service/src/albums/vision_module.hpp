#pragma once
// The entry points of pelgo-vision.so, the module that measures photos with OpenCV. It is opened
// on the first analysis (albums/vision_loader.cpp): linked in, OpenCV and the numeric libraries
// behind it (about twenty shared libraries, a quarter of the program's symbol relocations) would
// be loaded before `main` on every start, for a feature most runs never use.
#include "albums/photo_signals.hpp"
#include "media/image.hpp"

extern "C" {

// Fills every signal except the size and capture time; OpenCV's errors are thrown through.
using PelgoVisionMeasurePixels = void (*)(const pelgo::media::Image* rgb,
                                          pelgo::service::albums::PhotoSignals* out);
using PelgoVisionFaceModelAvailable = bool (*)();
}

// The exported names, for dlsym.
inline constexpr const char* kPelgoVisionMeasurePixels = "pelgo_vision_measure_pixels";
inline constexpr const char* kPelgoVisionFaceModelAvailable = "pelgo_vision_face_model_available";
