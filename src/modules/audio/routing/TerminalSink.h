#pragma once
#include <cstdint>

namespace tarvik {

class ClockListener;
class Nodlet;

// Where a terminal module (a module with inputs only) hangs its post-clock
// listener: on the clock of its DSP settings when they carry one (a DSP
// adapter's inner settings), else on the instance's clock through the
// module's context. It follows the module through DSP settings changes and
// leaves on destruction; a sink that never attached removes nothing.
//
// Threads: every operation runs on the GUI thread while no block of the
// module runs (init, DSP settings change, destruction); the clocks' own
// add and remove take their list mutex. tick runs on the thread that ends
// the block.
class TerminalSink {
public:
    TerminalSink(Nodlet& module, ClockListener& listener) : module_(module), listener_(listener) {}

    // Nodlet::initialize of a terminal.
    void attach();
    // Nodlet::preDSPInfoChanged: notes whether the old settings carry a clock.
    void beforeSettingsChange();
    // Nodlet::dspInfoChanged of a terminal, with the new settings in force.
    void afterSettingsChange();
    // Destruction of a terminal.
    void detach();

    // The post-clock tick: pulls the module's inputs for the stamp while its
    // processing mode is 0, so what is cabled into it runs once per block.
    void tick(uint64_t stamp);

private:
    Nodlet& module_;
    ClockListener& listener_;
    bool attached_ = false;
    bool oldHadClock_ = false;
};

} // namespace tarvik
