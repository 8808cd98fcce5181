#include "transfer/commands.hpp"

namespace pelgo::transfer {

void register_commands(Registry&) {}

}  // namespace pelgo::transfer
