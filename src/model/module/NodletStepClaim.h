#pragma once
#include <cstdint>

namespace tarvik {

class Nodlet;

// The engine's claim on a module, as the group pins use it outside the
// engine's own evaluation (defined with the run state, engine/NodletRunState).
// Processing thread of the run, except nodletRunBusy: any thread.

// True while the module is claimed for an evaluation.
bool nodletRunBusy(Nodlet& module);
// Claims the module for one step at the stamp; false when it is done for the
// stamp or busy. finishStep records the stamp and releases it.
bool claimStep(Nodlet& module, uint64_t stamp);
void finishStep(Nodlet& module, uint64_t stamp);

} // namespace tarvik
