#pragma once
// Decoding in a forked child, for decoders that cannot be interrupted: the child writes the
// pixels into memory shared with this process and is killed when the task's deadline passes, so
// a decoder that never ends costs neither a core nor the program.
#include <functional>
#include <string>

#include "media/image.hpp"

namespace pelgo::media {

// `decode` fills a `size` x `channels` picture and returns an empty text, or returns why it
// could not. Throws MediaError for that text, for a child that died, or at the deadline.
Image decode_in_child(ImageSize size, int channels, const std::function<std::string(std::uint8_t* pixels)>& decode);

}  // namespace pelgo::media
