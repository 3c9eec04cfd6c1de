#include "modules/audio/routing/AudioDummy.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/module/TypeIdForSize.h"

#include <algorithm>
#include <string>

namespace tarvik {

AudioDummy::AudioDummy(uint32_t channels, bool terminal)
    : channels_(channels), terminal_(terminal), sink_(*this, *this)
{
    declare(typeIdForSize(kTypeIds, {std::max(channels, 2u), terminal}, {8u, terminal}, channels), "Audio Dummy").window(GUINone).removeFlags(FlagRandomize | FlagPresets).addFlags(FlagStepByStep);
    pins(SignalSample, channels, terminal ? 0 : channels);
}

AudioDummy::~AudioDummy()
{
    if (terminal_)
        sink_.detach();
}

void AudioDummy::initialize()
{
    if (terminal_)
        sink_.attach();
}

void AudioDummy::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void AudioDummy::dspInfoChanged()
{
    if (terminal_)
        sink_.afterSettingsChange();
}

void AudioDummy::process()
{
    if (terminal_)
        return;
    const uint32_t n = blockSize();
    for (uint32_t i = 0; i < channels_; ++i)
        std::copy(in(i), in(i) + n, out(i));
}

void AudioDummy::processSample()
{
    if (terminal_)
        return;
    for (uint32_t i = 0; i < channels_; ++i)
        stepOut(i) = stepIn(i);
}

void AudioDummy::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    // Fenced while a step of an edit changes it beside the blocks (a cable
    // into it): the terminal pulls nothing for the blocks the step lasts,
    // and the pass-through form is left by the walk, passing nothing.
    if (NodletRunState::fencedNow(*this))
        return;
    sink_.tick(stamp);
}

} // namespace tarvik
