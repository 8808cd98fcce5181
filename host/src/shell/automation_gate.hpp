#pragma once
// The test entry points of a program started with --automation. Without the flag their names
// are still answered, with a refusal that says why, so a test run against the wrong program
// fails on the first call with a message that explains itself.
#include <array>
#include <string_view>

#include "core/registry.hpp"

namespace pelgo::shell {

inline constexpr std::array<std::string_view, 5> kAutomationServices = {
    "shell:automation.menu", "shell:automation.tray", "shell:automation.window",
    "shell:automation.dialog.answer", "shell:automation.drop"};

void add_automation_refusals(Registry& shell);

}  // namespace pelgo::shell
