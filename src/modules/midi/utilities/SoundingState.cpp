/*
 * Records what a stream of messages leaves sounding and turns that record into the events that end
 * it. pass feeds two stores, a 16-bit pedal mask and a note monitor; close reads them back and
 * clears the mask. Notes and pedals that did not go through pass get no ending of their own from
 * close.
 */
#include "modules/midi/utilities/SoundingState.h"

#include "model/events/EventOverflow.h"

namespace tarvik {

namespace {
MIDIEvent soundingControl(uint8_t channel, uint8_t controller, int32_t offset)
{
    MIDIEvent e;
    e.status = uint8_t(0xB0 | (channel & 0x0F));
    e.data1 = controller;
    e.offset = offset;
    return e;
}
} // namespace

void SoundingState::pass(const MIDIEvent& e, bool trackPedals)
{
    if (trackPedals && (e.status & 0xF0) == 0xB0 && (e.data1 & 0x7F) == 64) {
        // One bit per channel: status 0xB3 gives bit 3, mask 0x0008. Bit 0x40 of data2 decides, so
        // 64 sets the bit and 63 clears it.
        const uint16_t bit = uint16_t(1u << (e.status & 0x0F));
        pedals_ = (e.data2 & 0x40) ? uint16_t(pedals_ | bit) : uint16_t(pedals_ & ~bit);
    }
    held_.trackEvent(e);
}

void SoundingState::close(std::vector<MIDIEvent>& out, int32_t offset, bool notes, bool pedals,
                          const MIDIEvent* cause, bool copyCause)
{
    if (notes) {
        if (cause) {
            for (uint8_t controller : {uint8_t(123), uint8_t(120)}) {
                MIDIEvent e = soundingControl(cause->status & 0x0F, controller, offset);
                if (copyCause) {
                    e.data3 = cause->data3;
                    e.hostTime = cause->hostTime;
                    e.cents = cause->cents;
                    e.passThrough64 = cause->passThrough64;
                    e.passThrough32 = cause->passThrough32;
                }
                pushBounded(out, e);
            }
        }
        for (uint8_t c = 0; c < 16; ++c)
            held_.closeNotesBounded(out, offset, c);
    }
    if (pedals) {
        for (uint8_t c = 0; c < 16; ++c)
            if (pedals_ & (1u << c))
                pushBounded(out, soundingControl(c, 64, offset));
        // Cleared even when pushBounded had no room, so a second close does not send these
        // pedal-ups again.
        pedals_ = 0;
    }
}

} // namespace tarvik
