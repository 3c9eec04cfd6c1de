/*
 * Builds raw MIDI messages from three numbers and takes messages apart into the same three. Values
 * pass through bytesOf before step compares them, so changes that vanish in truncation or clamping
 * send nothing. step alone updates last_, and only when it sends; process counts its sends against
 * limit_ in the ordinary form. The extractor only decodes and leaves holding and output to its
 * base class.
 */
#include "modules/midi/converters/Message.h"

#include "model/context/DSPInfo.h"
#include "modules/midi/converters/CCCreator.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace message_creator {

// Truncation precedes the clamp: 64.9 gives 64, 300 with high 127 gives 127, and -5 gives 0. NaN
// is caught first, because the clamp would let it through to an undefined conversion.
uint8_t byteOf(double x, double high)
{
    const double t = std::trunc(x);
    return t != t ? 0 : uint8_t(std::clamp(t, 0.0, high));
}

} // namespace message_creator

MIDIMessageCreator::MIDIMessageCreator(int discrete) : MIDIDiscreteTwin(discrete)
{
    declare(typeIdFor(kTypeIds, isDiscrete() ? 1 : 0), "Message Creator").removeFlags(FlagRandomize);
    pins(valueSignal(), {"MIDI data0 [0,255]", "MIDI data1 [0,127]", "MIDI data2 [0,127]", "Trigger"}, {});
    pins(SignalMIDI, 0, 1);
    boolParam(AutoDetect, "Auto-detect value changes in inputs").value(1);
    // Data bytes end at 127, so FF FF FF cannot equal a result of bytesOf. The ordinary form
    // starts from zeros instead, so all-zero inputs are no change.
    if (isDiscrete())
        last_.fill(0xFF);
}

void MIDIMessageCreator::initialize()
{
    dspInfoChanged();
}

void MIDIMessageCreator::dspInfoChanged()
{
    // Without DSP info the limit keeps its last value, 1 at the start.
    if (const DSPInfo* dsp = getDSPInfo())
        limit_ = midiCreatorMessageLimit(dsp->sampleRate, dsp->bufferSize);
}

std::array<uint8_t, 3> MIDIMessageCreator::bytesOf(double status, double data1, double data2)
{
    return {message_creator::byteOf(status, 255.0), message_creator::byteOf(data1, 127.0),
            message_creator::byteOf(data2, 127.0)};
}

bool MIDIMessageCreator::step(const double* values, int trigger, int32_t offset, bool autoDetect)
{
    const std::array<uint8_t, 3> b = bytesOf(values[0], values[1], values[2]);
    if (!(trigger == 1 || (autoDetect && b != last_)))
        return false;
    MIDIEvent e;
    e.status = b[0];
    e.data1 = b[1];
    e.data2 = b[2];
    e.offset = offset;
    midiOutput(0).push_back(e);
    last_ = b;
    return true;
}

void MIDIMessageCreator::process()
{
    const bool autoDetect = param(AutoDetect).flag();
#ifdef NODLET_DISCRETE
    if (isDiscrete()) {
        // The result of step is ignored here, since the cap applies to the ordinary form alone.
        forEachTimeStep(3, true, [&](uint32_t offset, const double* v, int trigger) {
            step(v, trigger, int32_t(offset), autoDetect);
        });
        return;
    }
#endif
    const Sample* in0 = in(Status);
    const Sample* in1 = in(Data1);
    const Sample* in2 = in(Data2);
    const Sample* t = in(Trigger);
    const int32_t n = int32_t(blockSize());
    int32_t sent = 0;
    // Reaching the cap ends the scan, so a trigger later in the block is not read.
    for (int32_t j = 0; j < n && sent < limit_; ++j) {
        const double v[3] = {double(in0[j]), double(in1[j]), double(in2[j])};
        const int trigger = std::trunc(double(t[j])) == 1.0 ? 1 : 0;
        sent += step(v, trigger, j, autoDetect) ? 1 : 0;
    }
}

MIDIMessageExtractor::MIDIMessageExtractor(int discrete)
    : HeldValueExtractor(discrete, kTypeIds, "Message Extractor",
                         {"MIDI data0 [0,255]", "MIDI data1 [0,127]", "MIDI data2 [0,127]"})
{
}

bool MIDIMessageExtractor::decode(const MIDIEvent& e, double* values) const
{
    // The status goes out whole, channel nibble included: 0x93 gives 147.
    values[0] = double(e.status);
    values[1] = double(e.data1);
    values[2] = double(e.data2);
    return true;
}

} // namespace tarvik
