#pragma once
// Decoding in a forked child, for decoders that cannot be interrupted: the child writes the
// pixels into memory shared with this process and is killed when the task's deadline passes, so
// a decoder that never ends costs neither a core nor the program.
#include <functional>
#include <string>

#include "media/image.hpp"

namespace pelgo::media {

// Room a decoding child needs besides its picture buffers: the library's own state and a few
// thread stacks.
inline constexpr std::uint64_t kChildOverhead = 128ull << 20;

// `decode` fills a `size` x `channels` picture and returns an empty text, or returns why it
// could not. The child's address space may grow by `memory` bytes beyond the shared result; an
// allocation past that fails there. Throws MediaError for the child's text, for a child that
// died, or at the deadline.
Image decode_in_child(ImageSize size, int channels, std::uint64_t memory,
                      const std::function<std::string(std::uint8_t* pixels)>& decode);

// Runs those decodes in this process instead (no memory bound, no stop): for coverage-guided
// fuzzing, which must see the decoder's code and its faults.
void set_decode_in_process(bool in_process);

}  // namespace pelgo::media
