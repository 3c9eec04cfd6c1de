#pragma once
#include "modules/common/ClockAttachment.h"

#include <cstdint>

namespace tarvik {

// The post-clock attachment of a terminal module (a module with inputs
// only): at the end of every block it pulls what is cabled into the module.
// tick runs on the thread that ends the block.
class TerminalSink : public ClockAttachment {
public:
    TerminalSink(Nodlet& module, ClockListener& listener) : ClockAttachment(module, listener, Side::Post) {}

    // The post-clock tick: pulls the module's inputs for the stamp while its
    // processing mode is 0, so what is cabled into it runs once per block.
    void tick(uint64_t stamp);
};

} // namespace tarvik
