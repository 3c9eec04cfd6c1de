#pragma once
#include "model/module/DeclaredNodlet.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tarvik {

// "CC Latch": momentary controller presses (value 127) become on/off
// toggles, one latch per controller number shared by all channels: a press
// sends 127 when the latch was off and 0 when it was on; every other
// message is dropped. "Reset all CCs" sends 0 on channel 1 for every latch
// that is on, first thing in the next block. The latches start off with
// each initialisation and are not saved.
//
// Threads: parameterChanged on the thread that sets the button (it only
// sets the reset request); initialize while no block runs; process on the
// processing thread, which owns the latches.
class MIDICCLatch : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDICCLatch";
    enum Param { ResetAll };

    MIDICCLatch();

    void initialize() override;
    void process() override;

private:
    std::array<int32_t, 128> latched_{};
    std::atomic<bool> resetPending_{false};
};

} // namespace tarvik
