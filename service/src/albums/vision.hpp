#pragma once
// The pixel measurements of one upright analysis picture, with OpenCV: tone, focus, exposure,
// perceptual hash and frontal faces (the Haar cascade that opencv-data ships).
#include "albums/photo_signals.hpp"
#include "media/image.hpp"

namespace pelgo::service::albums {

// Fills every signal except the size and capture time. Safe to call from several threads.
PhotoSignals measure_pixels(const media::Image& rgb);

// Whether the face model was found (without it no faces are reported).
bool face_model_available();

}  // namespace pelgo::service::albums
