#pragma once
#include <cstdint>

namespace tarvik {

class Nodlet;
class NodletContext;

// Puts the module on DSP worker n, or takes it off the worker it is on: the
// module menu's MP Assign, where choosing the module's worker again takes it
// off and choosing another moves it there. One step of the patch's graph
// lock that fences the module where the patch allows it
// (NodletContext::lockGraphStep): its worker ownership, the walk that hands
// it out as an item (or runs it on the driving thread again) and the
// worker's list change while the rest of the patch plays on, the module
// and what reads it left as they stand for the blocks the step lasts.
// GUI thread. Returns the worker the module is on afterwards, -1 for none.
int32_t assignToWorker(NodletContext* context, Nodlet& module, int32_t n);

} // namespace tarvik
