/*
 * Registers no commands: the registry passed in is left untouched.
 */
#include "media/commands.hpp"

namespace pelgo::media {

void register_commands(Registry&) {}

}  // namespace pelgo::media
