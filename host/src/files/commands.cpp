#include "files/commands.hpp"

namespace pelgo::files {

void register_commands(Registry&) {}

}  // namespace pelgo::files
