/*
 * Toggles controllers by remembering one on/off state per controller number between blocks; the
 * button callback only raises an atomic flag, which process() takes, so latched_ needs no lock.
 */
#include "modules/midi/utilities/MIDICCLatch.h"

namespace tarvik {

MIDICCLatch::MIDICCLatch()
{
    declare(kTypeId, "CC Latch").removeFlags(FlagRandomize | FlagPresets);
    pins(SignalMIDI, 1, 1);
    // A full refresh (a patch loading) never resets.
    boolParam(ResetAll, "Reset all CCs").control(Control::Button).visible(true).remote(true).saveable(false).trigger(true)
        .onChange([this](Parameter* p) {
            if (p && param(ResetAll).flag())
                resetPending_.store(true, std::memory_order_release);
        });
}

void MIDICCLatch::initialize()
{
    latched_.fill(0);
}

void MIDICCLatch::process()
{
    auto& out = midiOutput(0);
    // exchange() takes the request once, and the reset runs before the input, so a press in the
    // same block finds its latch off and sends 127.
    if (resetPending_.exchange(false, std::memory_order_acquire)) {
        for (int c = 0; c < 128; ++c) {
            if (!latched_[size_t(c)])
                continue;
            MIDIEvent off;
            off.status = 0xB0;
            off.data1 = uint8_t(c);
            out.push_back(off);
            latched_[size_t(c)] = 0;
        }
    }
    for (const MIDIEvent& e : midiInput(0)) {
        // Incoming values 127, 0, 127, 0 send 127 and then 0, as the releases are dropped.
        if ((e.status & 0xF0) != 0xB0 || e.data2 != 127)
            continue;
        int32_t& latch = latched_[e.data1 & 0x7F];
        MIDIEvent copy = e;
        copy.data2 = latch ? 0 : 127;
        latch = latch ? 0 : 1;
        out.push_back(copy);
    }
}

} // namespace tarvik
