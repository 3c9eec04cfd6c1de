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
// A group's output pin module at a step of the stamp, claimed: runs the
// members it reads in the compiled order of the group's walk, each reading
// its producers as they stand, so the pin's gathering afterwards finds them
// done and pulls nothing. Nothing without a compiled walk (the gathering
// then pulls them).
void runMemberSteps(Nodlet& outputPin, uint64_t stamp);
// A module that runs its own block ahead of the pull (at the block start):
// when its processing mode is settled at process, claims it, runs process(),
// updates its meters when monitored and records the stamp, as an evaluation
// does, so the pull later in the block hands out its outputs as they are.
// False, with nothing run, when the mode is not settled or the module is
// disabled, done for the stamp or busy.
bool runSettledStep(Nodlet& module, uint64_t stamp);
// Marks, in its constructor, a module that runs ahead with runSettledStep: a
// compiled schedule then runs it under its claim (which finds the block
// done) instead of running it again.
void markRunsAhead(Nodlet& module);

} // namespace tarvik
