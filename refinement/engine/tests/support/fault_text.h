// The text of a run's fault as the run would show it, for tests of the
// engine's stops.
#pragma once

#include <functional>
#include <string>

namespace Engine_Test {

// Runs `run` under the recording message build: when it raises the run's
// fault, the lines recorded meanwhile, then the fault's screen lines (with
// the line rule's prefix) and its box text, one line each ending in "\n";
// "no fault was raised" when it returns.
std::string Fault_Text(const std::function<void()>& run);

}  // namespace Engine_Test
