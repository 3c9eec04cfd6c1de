#pragma once
#include <cstdint>

namespace tarvik {

class ClockListener;
class Nodlet;

// Where a module hangs its clock listener, before the block is pulled (Pre)
// or after it (Post): on the clock of its DSP settings when they carry one (a
// DSP adapter's inner settings), else on the instance's clock through the
// module's context. It follows the module through DSP settings changes and
// leaves on destruction; an attachment that never attached removes nothing.
//
// Threads: every operation runs on the GUI thread while no block of the
// module runs (init, DSP settings change, destruction); the clocks' own
// add and remove take their list mutex.
class ClockAttachment {
public:
    enum class Side { Pre, Post };

    ClockAttachment(Nodlet& module, ClockListener& listener, Side side)
        : module_(module), listener_(listener), side_(side)
    {
    }

    // Nodlet::initialize.
    void attach();
    // Nodlet::preDSPInfoChanged: notes whether the old settings carry a clock.
    void beforeSettingsChange();
    // Nodlet::dspInfoChanged, with the new settings in force.
    void afterSettingsChange();
    // Destruction.
    void detach();

    bool isAttached() const { return attached_; }

protected:
    Nodlet& module_;

private:
    template <typename Clocks>
    void join(Clocks& clocks);
    template <typename Clocks>
    void leave(Clocks& clocks);

    ClockListener& listener_;
    const Side side_;
    bool attached_ = false;
    bool oldHadClock_ = false;
};

} // namespace tarvik
