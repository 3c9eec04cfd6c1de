#include "modules/param/MIDIParameterNumberToParams.h"

#include "model/parameters/Parameter.h"

#include <cstdio>

namespace tarvik {

namespace {
bool isParameterNumberCC(const MIDIEvent& e, int controller)
{
    return (e.status & 0xF0) == 0xB0 && (e.data1 & 0x7F) == controller;
}
} // namespace

MIDIParameterNumberToParams::MIDIParameterNumberToParams(bool passthrough, const char* typeIdentifier,
                                                         const char* name, const char* format, uint8_t first,
                                                         uint8_t second)
    : driver_(*this, *this, passthrough, 0), first_(first), second_(second)
{
    declare(typeIdentifier, name).removeFlags(FlagDefault4 | FlagRandomize | FlagPresets);
    pins(SignalMIDI, 1, passthrough ? 1 : 0);
    char text[32];
    for (int32_t n = 0; n < kNumbers; ++n) {
        std::snprintf(text, sizeof text, format, static_cast<int>(n));
        param(n, text).range(0, 1).step(0.01).decimals(0).control(Control::None).saveable(false);
    }
    boolParam(kValuesAre7Bit, "Values are 7bit");
}

MIDIParameterNumberToParams::~MIDIParameterNumberToParams()
{
    driver_.detach();
}

void MIDIParameterNumberToParams::initialize()
{
    driver_.attach();
}

void MIDIParameterNumberToParams::preDSPInfoChanged()
{
    driver_.beforeSettingsChange();
}

void MIDIParameterNumberToParams::dspInfoChanged()
{
    driver_.afterSettingsChange();
}

int32_t MIDIParameterNumberToParams::currentNumber() const
{
    return current_ ? current_->getId() : -1;
}

void MIDIParameterNumberToParams::handleEvents(const std::vector<MIDIEvent>& events)
{
    const size_t count = events.size();
    for (size_t i = 0; i < count; ++i) {
        const MIDIEvent& e = events[i];
        if ((e.status & 0xF0) != 0xB0)
            continue;
        const int c = e.data1 & 0x7F;
        const int v = e.data2 & 0x7F;
        const MIDIEvent* next = i + 1 < count ? &events[i + 1] : nullptr;
        if (c == first_ || c == second_) {
            const int partner = c == first_ ? second_ : first_;
            int other = 0;
            if (next && isParameterNumberCC(*next, partner)) {
                other = next->data2 & 0x7F;
                ++i;
            }
            const int low = c == first_ ? v : other;
            const int high = c == first_ ? other : v;
            const int32_t n = high * 128 + low;
            current_ = getParameter(n);
            recordLearnedParameter(n);
        } else if (c == 6) {
            int raw;
            if (next && isParameterNumberCC(*next, 38)) {
                raw = v * 128 + (next->data2 & 0x7F);
                ++i;
            } else {
                raw = v * (param(kValuesAre7Bit).flag() ? 129 : 128);
            }
            if (current_) {
                setParameterDouble(current_, raw / 16383.0);
                fireParameterUpdate(current_, true);
            }
        } else if ((c == 96 || c == 97) && current_ && v > 0) {
            if (c == 96)
                fireParameterStepUp(current_, v);
            else
                fireParameterStepDown(current_, v);
        }
    }
}

void MIDIParameterNumberToParams::process()
{
    driver_.processBlock([this](const std::vector<MIDIEvent>& events) { handleEvents(events); });
}

void MIDIParameterNumberToParams::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    runFromClock(stamp);
}

void MIDIParameterNumberToParams::runFromClock(uint64_t stamp)
{
    driver_.tick(stamp, [this](const std::vector<MIDIEvent>& events) { handleEvents(events); });
}

MIDIRPNToParams::MIDIRPNToParams(bool passthrough)
    : MIDIParameterNumberToParams(passthrough, typeIdFor(kTypeIds, passthrough), "RPN To Params", "RPN_%05d", 101,
                                  100)
{
}

MIDINRPNToParams::MIDINRPNToParams(bool passthrough)
    : MIDIParameterNumberToParams(passthrough, typeIdFor(kTypeIds, passthrough), "NRPN To Params", "NRPN_%05d",
                                  99, 98)
{
}

} // namespace tarvik
