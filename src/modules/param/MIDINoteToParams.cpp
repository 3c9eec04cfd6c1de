#include "modules/param/MIDINoteToParams.h"

#include "model/parameters/Parameter.h"
#include "model/tables/MIDINoteNames.h"

#include <cstdio>

namespace tarvik {

namespace {

constexpr int32_t kNoteToParamFlags = Nodlet::FlagDefault4 | Nodlet::FlagRandomize | Nodlet::FlagPresets;

bool isNoteMessage(const MIDIEvent& e)
{
    return e.status >= 0x80 && e.status <= 0x9F;
}

bool isNoteMessageStart(const MIDIEvent& e)
{
    return (e.status & 0xF0) == 0x90 && (e.data2 & 0x7F) > 0;
}

} // namespace

MIDINoteNumberToParam::MIDINoteNumberToParam(bool passthrough) : driver_(*this, *this, passthrough, 0)
{
    declare(typeIdFor(kTypeIds, passthrough), "Note Number To Param").removeFlags(kNoteToParamFlags);
    pins(SignalMIDI, 1, passthrough ? 1 : 0);
    boolParam(ResetToZero, "Reset to 0 when no note on");
    param(Value, "Value").range(0, 1).step(0.01).decimals(3).control(Control::None).saveable(false);
}

MIDINoteNumberToParam::~MIDINoteNumberToParam()
{
    driver_.detach();
}

void MIDINoteNumberToParam::initialize()
{
    driver_.attach();
}

void MIDINoteNumberToParam::preDSPInfoChanged()
{
    driver_.beforeSettingsChange();
}

void MIDINoteNumberToParam::dspInfoChanged()
{
    driver_.afterSettingsChange();
}

void MIDINoteNumberToParam::setValue(float v)
{
    Parameter* p = getParameter(Value);
    setParameterFloat(p, v);
    fireParameterUpdate(p, true);
}

void MIDINoteNumberToParam::handleEvents(const std::vector<MIDIEvent>& events)
{
    for (const MIDIEvent& e : events) {
        if (!isNoteMessage(e))
            continue;
        if (isNoteMessageStart(e))
            setValue(static_cast<float>(e.data1 & 0x7F) * (1.0f / 127.0f));
        else if (param(ResetToZero).flag())
            setValue(0.0f);
    }
}

void MIDINoteNumberToParam::process()
{
    driver_.processBlock([this](const std::vector<MIDIEvent>& events) { handleEvents(events); });
}

void MIDINoteNumberToParam::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    driver_.tick(stamp, [this](const std::vector<MIDIEvent>& events) { handleEvents(events); });
}

MIDINoteVelocityToParams::MIDINoteVelocityToParams(bool passthrough) : driver_(*this, *this, passthrough, 0)
{
    declare(typeIdFor(kTypeIds, passthrough), "Note Velocity To Params").removeFlags(kNoteToParamFlags);
    pins(SignalMIDI, 1, passthrough ? 1 : 0);
    boolParam(ResetToZero, "Reset to 0 on Note Off Message");
    char name[32];
    for (int n = 0; n < 128; ++n) {
        std::snprintf(name, sizeof name, "Note_%03d %s", n, MIDINoteNames::name(uint8_t(n)));
        param(n + 1, name).range(0, 1).step(0.01).decimals(0).control(Control::None).saveable(false);
    }
}

MIDINoteVelocityToParams::~MIDINoteVelocityToParams()
{
    driver_.detach();
}

void MIDINoteVelocityToParams::initialize()
{
    driver_.attach();
}

void MIDINoteVelocityToParams::preDSPInfoChanged()
{
    driver_.beforeSettingsChange();
}

void MIDINoteVelocityToParams::dspInfoChanged()
{
    driver_.afterSettingsChange();
}

void MIDINoteVelocityToParams::set(int note, float v)
{
    Parameter* p = getParameter(note + 1);
    if (!p)
        return;
    setParameterFloat(p, v);
    fireParameterUpdate(p, true);
}

void MIDINoteVelocityToParams::handleEvents(const std::vector<MIDIEvent>& events)
{
    for (const MIDIEvent& e : events) {
        if (!isNoteMessage(e))
            continue;
        const int n = e.data1 & 0x7F;
        if (isNoteMessageStart(e)) {
            recordLearnedParameter(n + 1);
            set(n, static_cast<float>(e.data2 & 0x7F) * (1.0f / 127.0f));
        } else if (param(ResetToZero).flag()) {
            set(n, 0.0f);
        }
    }
}

void MIDINoteVelocityToParams::process()
{
    driver_.processBlock([this](const std::vector<MIDIEvent>& events) { handleEvents(events); });
}

void MIDINoteVelocityToParams::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    runFromClock(stamp);
}

void MIDINoteVelocityToParams::runFromClock(uint64_t stamp)
{
    driver_.tick(stamp, [this](const std::vector<MIDIEvent>& events) { handleEvents(events); });
}

} // namespace tarvik
