/*
 * Registers a handler under each automation name that ignores its arguments and throws a
 * CommandError naming the entry point and the flag.
 */
#include "shell/automation_gate.hpp"

namespace pelgo::shell {

void add_automation_refusals(Registry& shell) {
  for (auto name : kAutomationServices) {
    std::string text =
        "'" + std::string(name) + "' is only available when the program is started with --automation";
    shell.add(std::string(name),
              [text](const Args&, const CallContext&) -> Json { throw CommandError(text); });
  }
}

}  // namespace pelgo::shell
