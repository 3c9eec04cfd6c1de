// Processing modes of a module on its run state: the mode taken at the block
// start, the fade between modes and the faded bypass.
#include "engine/NodletRunState.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvik {

namespace {

bool isNoteOn(const MIDIEvent& e)
{
    // The mask drops the channel nibble. A note-on with velocity 0 passes too; fading leaves it at
    // 0, so it still acts as a note-off.
    return (e.status & 0xF0) == 0x90;
}

// A note-on faded in keeps at least velocity 1: velocity 0 would turn it
// into a note-off and the note would be lost. A fade out may reach 0.
uint8_t fadedVelocity(uint8_t data2, double w, bool fadeIn)
{
    // With w = 0.25, velocity 100 becomes 25 fading in and 75 fading out. The cast truncates, so
    // velocity 3 fading in gives 0.75, then 0, and is lifted to 1.
    const uint32_t velocity = data2 & 0x7F;
    uint32_t scaled = static_cast<uint32_t>(velocity * (fadeIn ? w : 1.0 - w));
    if (fadeIn && velocity > 0 && scaled == 0)
        scaled = 1;
    return static_cast<uint8_t>(scaled);
}

} // namespace

// Runs one block in the requested mode. While fromMode differs from the request the block is a
// fade step: the outputs are filled for the old or new mode, scaled, and the fade position moves
// on. Once they agree, the mode runs plainly.
void NodletRunState::applyProcessingMode(bool combined)
{
    const int32_t requested = takeModeRequest();
    // Recorded before the range check, so an unknown mode is still visible in blockMode although
    // the block then leaves outputs and fade state untouched.
    blockMode = requested;
    if (requested < Nodlet::ModeProcess || requested > Nodlet::ModeBypass)
        return;
    // Without fades, or leaving a mode the table does not know, the switch
    // takes effect at once.
    if (fromMode != requested && (!module.useFades || fromMode < Nodlet::ModeProcess || fromMode > Nodlet::ModeBypass)) {
        // Making both modes equal sends this block into the steady branch below instead of a fade.
        fromMode = requested;
        if (requested == Nodlet::ModeMute)
            muteCleared = true;
    }
    const int32_t from = fromMode;
    if (from == requested) {
        switch (requested) {
        case Nodlet::ModeProcess:
            module.process();
            break;
        case Nodlet::ModeMute:
            // The combined entry clears once and then leaves the outputs
            // alone; its MIDI outputs are emptied every block anyway.
            if (!combined || muteCleared) {
                module.clearTypedBuffers(Nodlet::Outputs, kAllSignalTypes);
                muteCleared = false;
            }
            break;
        default:
            // Steady bypass. The fades between mute and bypass start from the same call and scale
            // what it leaves in the outputs.
            module.clearBuffers(kAllSignalTypes);
            break;
        }
        return;
    }
    switch (requested) {
    case Nodlet::ModeProcess:
        module.process();
        // The fade must come before the bypass is added: it scales whatever the outputs hold, and
        // would otherwise scale the bypassed signal a second time.
        fadeOutputs(kAllSignalTypes, true);
        if (from == Nodlet::ModeBypass)
            addFadedBypass(kAllSignalTypes, false);
        break;
    case Nodlet::ModeMute:
        // The module keeps processing while it fades out, so there is a signal to fade.
        if (from == Nodlet::ModeProcess)
            module.process();
        else
            module.clearBuffers(kAllSignalTypes);
        fadeOutputs(kAllSignalTypes, false);
        break;
    default:
        if (from == Nodlet::ModeProcess) {
            module.process();
            fadeOutputs(kAllSignalTypes, false);
            addFadedBypass(kAllSignalTypes, true);
        } else {
            module.clearBuffers(kAllSignalTypes);
            fadeOutputs(kAllSignalTypes, true);
        }
        break;
    }
    // Last, because the fade functions above read fadePosition as the start of this block.
    advanceFade(requested);
}

// Moves the fade on by one block and, at its end, makes the new mode the steady one. With
// fadeLength 1000 and blocks of 256, the positions are 0, 256, 512 and 768; the next, 1024, ends
// it. Without DSP info the fade ends at once.
void NodletRunState::advanceFade(int32_t mode)
{
    fadePosition += module.getDSPInfo() ? module.getDSPInfo()->bufferSize : 0;
    if (!module.getDSPInfo() || fadePosition >= module.getDSPInfo()->fadeLength) {
        fadePosition = 0;
        fromMode = mode;
        // Arms the single clear that the combined entry does in steady mute.
        if (mode == Nodlet::ModeMute)
            muteCleared = true;
    }
}

namespace {

// Samples of this block inside the fade: the whole block while the fade
// goes on past it, else one less than the samples left.
uint32_t fadeSpan(const DSPInfo& dsp, uint32_t position)
{
    if (position + dsp.bufferSize < dsp.fadeLength)
        return dsp.bufferSize;
    // At position 768 with fadeLength 1000 and blocks of 256 this gives 231; the other 25 samples
    // are already at the fade's target. The result stays below bufferSize, which the tail loops of
    // the callers rely on.
    if (position + 1 < dsp.fadeLength)
        return dsp.fadeLength - position - 1;
    return 0;
}

// One gain for the whole block, taken at its start, for events and spectral frames, which are not
// faded per sample. Past the table's end it is 1, which also avoids reading beyond it.
double blockFactor(const DSPInfo& dsp, uint32_t position)
{
    return position < dsp.fadeLength ? dsp.fadeTable[position] : 1.0;
}

bool includes(int32_t type, int32_t one)
{
    return type == kAllSignalTypes || type == one;
}

} // namespace

// Scales the outputs in place, for one signal type or all, so they must already hold this block's
// signal.
void NodletRunState::fadeOutputs(int32_t type, bool fadeIn)
{
    if (!module.getDSPInfo())
        return;
    const DSPInfo& dsp = *module.getDSPInfo();
    const uint32_t n = fadeSpan(dsp, fadePosition);
    const double* g = dsp.fadeTable + fadePosition;
    const double w = blockFactor(dsp, fadePosition);
    if (includes(type, SignalSample)) {
        for (Sample* out : module.samplePorts().outputs()) {
            if (!out)
                continue;
            for (uint32_t k = 0; k < n; ++k)
                out[k] = static_cast<Sample>(out[k] * (fadeIn ? g[k] : 1.0 - g[k]));
            // Past the fade's end a fade out is silent. A fade in needs no such step, as its
            // remaining samples stay at full level.
            if (!fadeIn)
                std::fill(out + n, out + dsp.bufferSize, Sample(0));
        }
    }
    // Only note-ons are scaled; note-offs and other events pass unchanged, so sounding notes still
    // end.
    if (includes(type, SignalMIDI))
        for (auto& events : module.midiPorts().outputs())
            for (MIDIEvent& e : events)
                if (isNoteOn(e))
                    e.data2 = fadedVelocity(e.data2, w, fadeIn);
    const float factor = static_cast<float>(fadeIn ? w : 1.0 - w);
    for (int32_t spectral : {SignalMagnitude, SignalFrequency}) {
        if (!includes(type, spectral))
            continue;
        for (auto& frames : (spectral == SignalMagnitude ? module.magnitudePorts() : module.frequencyPorts()).outputs())
            for (float* frame : frames)
                if (frame)
                    for (uint32_t b = 0; b < dsp.fftBins; ++b)
                        frame[b] *= factor;
    }
}

// Mixes the through inputs onto the outputs, adding rather than replacing, so the processed signal
// already there is kept. Its gains mirror those of fadeOutputs: where one uses g, the other uses 1
// - g.
void NodletRunState::addFadedBypass(int32_t type, bool fadeIn)
{
    if (!module.getDSPInfo())
        return;
    const DSPInfo& dsp = *module.getDSPInfo();
    const uint32_t n = fadeSpan(dsp, fadePosition);
    const double* g = dsp.fadeTable + fadePosition;
    const double w = blockFactor(dsp, fadePosition);
    if (includes(type, SignalSample)) {
        PortSet<SamplePorts>& samples = module.samplePorts();
        for (uint32_t i = 0; i < samples.numThrough() && i < samples.outputs().size(); ++i) {
            Sample* out = samples.out(i);
            const Sample* in = samples.in(i);
            if (!out || !in)
                continue;
            for (uint32_t k = 0; k < n; ++k)
                out[k] = static_cast<Sample>(out[k] + (fadeIn ? g[k] : 1.0 - g[k]) * in[k]);
            // Once faded in, the bypass continues at full level, on samples fadeOutputs has just
            // zeroed. Fading out, its gain there would be 0, so nothing is added.
            if (fadeIn)
                for (uint32_t k = n; k < dsp.bufferSize; ++k)
                    out[k] += in[k];
        }
    }
    if (includes(type, SignalMIDI)) {
        PortSet<MIDIPorts>& midi = module.midiPorts();
        for (uint32_t i = 0; i < midi.numThrough() && i < midi.outputs().size(); ++i) {
            // Copied by value, so the scaled velocity goes to the output only and the input event
            // keeps its own.
            for (MIDIEvent e : midi.in(i)) {
                if (isNoteOn(e))
                    e.data2 = fadedVelocity(e.data2, w, fadeIn);
                midi.out(i).push_back(e);
            }
        }
    }
    const float factor = static_cast<float>(fadeIn ? w : 1.0 - w);
    for (int32_t spectral : {SignalMagnitude, SignalFrequency}) {
        if (!includes(type, spectral))
            continue;
        PortSet<SpectralPorts>& ports = spectral == SignalMagnitude ? module.magnitudePorts() : module.frequencyPorts();
        auto& in = ports.inputs();
        auto& out = ports.outputs();
        // Channels and frames are paired only as far as both sides reach, and a pair with a null
        // frame is skipped.
        for (uint32_t i = 0; i < ports.numThrough() && i < out.size(); ++i)
            for (size_t f = 0; f < out[i].size() && f < in[i].size(); ++f)
                if (out[i][f] && in[i][f])
                    for (uint32_t b = 0; b < dsp.fftBins; ++b)
                        out[i][f][b] += factor * in[i][f][b];
    }
}

} // namespace tarvik
