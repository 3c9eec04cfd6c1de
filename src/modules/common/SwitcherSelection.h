#pragma once
#include <cstdint>

namespace tarvik {

class Nodlet;

// What the audio and MIDI switchers share to show which output is active:
// parameter 0 "Active Output" and, at ids 1..outputs, the processing mode
// of each output (0 for the active one, 1 for the others), so that links to
// other modules' "Mode" follow a switch.

// Sets "Active Output" to active, every other output's mode to 1 and the
// active output's to 0, each through the module's setter (its window
// follows) and announced to the parameter's listeners but not to the module
// itself. Allocates: never on a processing thread.
void publishSwitcherSelection(Nodlet& module, int32_t outputs, int32_t active);

// Queues a module command that the GUI thread runs (the module's
// executeCommand), through the module's context. Any thread; allocates
// nothing.
void queueModuleCommand(Nodlet& module, const char* command);

} // namespace tarvik
