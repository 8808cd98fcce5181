#pragma once
// The pixel measurements of one upright analysis picture: tone, focus, exposure, perceptual hash
// and frontal faces. They run in pelgo-vision.so, opened on first use (albums/vision_module.hpp).
#include "albums/photo_signals.hpp"
#include "media/image.hpp"

namespace pelgo::service::albums {

// Fills every signal except the size and capture time. Safe to call from several threads.
// Throws when the module cannot be opened.
PhotoSignals measure_pixels(const media::Image& rgb);

// Whether the face model was found (without it no faces are reported).
bool face_model_available();

}  // namespace pelgo::service::albums
