/*
 * Converts signal values to 14-bit pitch bend and back, and splits a MIDI stream by bend value.
 * The creator maps each sample through bendOf() and sends when triggered or when the result
 * differs from last_, which send() updates. The extractor supplies only the decoding to its base
 * class, and the filter routes each event to one of two outputs without altering it.
 */
#include "modules/midi/converters/PitchBend.h"

#include "model/context/DSPInfo.h"
#include "modules/midi/converters/CCCreator.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

MIDIPitchbendCreator::MIDIPitchbendCreator(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "Pitchbend Creator").removeFlags(FlagRandomize);
    pins(valueSignal(), {"Normalized Value [-1,1]", "Trigger"}, {});
    pins(SignalMIDI, 0, 1);
    boolParam(AutoDetect, "Auto-detect value changes in inputs").value(1);
}

void MIDIPitchbendCreator::initialize()
{
    dspInfoChanged();
}

// Without DSP info the limit keeps its earlier value, 1 at first.
void MIDIPitchbendCreator::dspInfoChanged()
{
    if (const DSPInfo* dsp = getDSPInfo())
        limit_ = midiCreatorMessageLimit(dsp->sampleRate, dsp->bufferSize);
}

// 0.5 gives 12288; 1.0 gives 16384, held to 16383.
int32_t MIDIPitchbendCreator::bendOf(double x)
{
    const double v = std::trunc(8192.0 * x) + 8192.0;
    // v != v holds only for NaN, which becomes the centre; clamping before the cast keeps huge
    // inputs within int32_t.
    return v != v ? 8192 : int32_t(std::clamp(v, 0.0, 16383.0));
}

// Bend 12288 splits into low byte 0 and high byte 96. Recording it here makes triggered sends
// count for auto-detect too.
void MIDIPitchbendCreator::send(int32_t bend, int32_t offset)
{
    MIDIEvent e;
    e.status = 0xE0;
    e.data1 = uint8_t(bend & 0x7F);
    e.data2 = uint8_t(bend >> 7);
    e.offset = offset;
    midiOutput(0).push_back(e);
    last_ = bend;
}

void MIDIPitchbendCreator::process()
{
    const bool autoDetect = param(AutoDetect).flag();
#ifdef NODLET_DISCRETE
    if (isDiscrete()) {
        forEachTimeStep(1, true, [&](uint32_t offset, const double* v, int trigger) {
            const int32_t bend = bendOf(v[0]);
            if (trigger == 1 || (autoDetect && bend != last_))
                send(bend, int32_t(offset));
        });
        return;
    }
#endif
    const Sample* x = in(Value);
    const Sample* t = in(Trigger);
    const int32_t n = int32_t(blockSize());
    int32_t sent = 0;
    // The test allows one message beyond the limit, so a limit of 1 lets two out. Later samples
    // are not examined, but last_ stays unchanged, so a difference that persists is sent in the
    // next block.
    for (int32_t j = 0; j < n && sent <= limit_; ++j) {
        const int32_t bend = bendOf(double(x[j]));
        // Any trigger sample from 1.0 up to, but not including, 2.0 counts.
        if (std::trunc(double(t[j])) == 1.0 || (autoDetect && bend != last_)) {
            send(bend, j);
            ++sent;
        }
    }
}

MIDIPitchbendExtractor::MIDIPitchbendExtractor(int discrete)
    : HeldValueExtractor(discrete, kTypeIds, "Pitchbend Extractor", {"Normalized Value [-1,1]"})
{
}

// The scale's true middle, 8191.5, falls between two integers, so both neighbours are forced to 0
// and a resting wheel gives exact silence of bend. The ends stay exact: 0 gives -1 and 16383 gives
// 1.
double MIDIPitchbendExtractor::valueOf(uint8_t lsb, uint8_t msb)
{
    const int b = int(msb) * 128 + int(lsb);
    return b == 8191 || b == 8192 ? 0.0 : double(b) / 8191.5 - 1.0;
}

// The mask drops the channel. On false, values is left untouched.
bool MIDIPitchbendExtractor::decode(const MIDIEvent& e, double* values) const
{
    if ((e.status & 0xF0) != 0xE0)
        return false;
    values[0] = valueOf(e.data1 & 0x7F, e.data2 & 0x7F);
    return true;
}

MIDIPitchbendValueFilter::MIDIPitchbendValueFilter()
{
    declare(kTypeId, "Pitchbend Value Filter");
    pins(SignalMIDI, {""}, {"Filtered Output", "Rejected Output"});
    param(MinValue, "Min Value").range(0, 16383).value(0).step(1).decimals(0);
    param(MaxValue, "Max Value").range(0, 16383).value(16383).step(1).decimals(0);
}

void MIDIPitchbendValueFilter::process()
{
    const int32_t a = param(MinValue).integer();
    const int32_t b = param(MaxValue).integer();
    // Sorting makes swapped bounds work: 9000 and 8000 still pass 8192.
    const int32_t low = std::min(a, b);
    const int32_t high = std::max(a, b);
    for (const MIDIEvent& e : midiInput(0)) {
        const int32_t v = int32_t(e.data2 & 0x7F) * 128 + int32_t(e.data1 & 0x7F);
        const bool pass = (e.status & 0xF0) == 0xE0 && v >= low && v <= high;
        midiOutput(pass ? Filtered : Rejected).push_back(e);
    }
}

} // namespace tarvik
