// Pull evaluation of a module for one block: the plain single-thread path
// (gather inputs through the producers' typed reads, run the processing mode,
// hand out outputs). Worker threads, waiting reads, fades and meters build on
// these steps.
#include "model/Nodlet.h"

#include "engine/DSPInfo.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {

void addSamples(Sample* dst, const Sample* src, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        dst[k] += src[k];
}

void addFloats(float* dst, const float* src, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        dst[k] += src[k];
}

} // namespace

// Runs one block: gather inputs, empty the event outputs, sort input events, run the mode.
// Gathering calls the producers' typed reads, which may evaluate those producers first, so the
// graph is resolved by recursion from the reader upstream.
void Nodlet::evaluateForStamp(uint64_t stamp)
{
    // Pins with several connections are summed, and a cleared flag makes the first arrival
    // overwrite the buffer. Without this reset, new data would be added onto the previous block's
    // sum.
    for (PinInfo& pin : inputPins)
        if (pin.connections >= 2)
            pin.written = 0;
    // Gathering appends events, so leftovers from the last block would be delivered again if they
    // stayed here.
    for (auto& v : midiIn)
        v.clear();
#ifdef NODLET_DISCRETE
    for (auto& v : discreteIn)
        v.clear();
#endif
    ownerThread = std::this_thread::get_id();
    // Must be set before gathering. In a feedback loop a producer may read this nodlet again, and
    // the busy check then hands back the present outputs instead of recursing without end.
    busy = 1;
    currentStamp = stamp;

    gatherConnections(stamp);
    // Comes after gathering, so a feedback read made during the gather still finds the events of
    // the previous run. It comes before the mode runs because event outputs are filled by
    // appending.
    clearTypedBuffers(Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Outputs, SignalDiscrete);
#endif
    sortInputEvents();

    blockMode = requestedMode;
    switch (requestedMode) {
    case ModeProcess:
        process();
        break;
    case ModeMute:
        clearTypedBuffers(Outputs, kAllSignalTypes);
        break;
    case ModeBypass:
        bypassCopy();
        break;
    default:
        break;
    }
    // Updated after the switch, so process() runs while this still holds the value from before the
    // block.
    fromMode = requestedMode;

    // Marks the block as done for later readers. With two consumers reading at stamp 7, the first
    // read evaluates and the second finds lastStamp equal to 7 and takes the same outputs.
    lastStamp = stamp;
    ownerThread = std::thread::id{};
    busy = 0;
}

// Does the input half of evaluateForStamp without running a mode. Because lastStamp is set at the
// end, a later output read for this stamp won't start an evaluation. With resetFirst false, new
// events and sums are added to what the inputs already hold.
void Nodlet::gatherInputs(uint64_t stamp, bool resetFirst)
{
    if (!enabled || lastStamp == stamp || busy)
        return;
    busy = 1;
    currentStamp = stamp;
    if (resetFirst) {
        for (PinInfo& pin : inputPins)
            if (pin.connections >= 2)
                pin.written = 0;
        for (auto& v : midiIn)
            v.clear();
#ifdef NODLET_DISCRETE
        for (auto& v : discreteIn)
            v.clear();
#endif
    }
    gatherConnections(stamp);
    clearTypedBuffers(Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Outputs, SignalDiscrete);
#endif
    sortInputEvents();
    lastStamp = stamp;
    busy = 0;
}

// Pulls every input connection for the block. A pin with one sample or spectral connection borrows
// the producer's buffers by pointer; one with two or more mixes into its own buffers. Events are
// appended in either case.
void Nodlet::gatherConnections(uint64_t stamp)
{
    // Without dspInfo both sizes are 0, so the copies and sums below touch no data.
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    for (InputConnection* c : inputConnections) {
        PinInfo& pin = *c->listenerInput;
        const size_t i = static_cast<size_t>(pin.indexInType);
        const bool several = pin.connections >= 2;
        switch (pin.type) {
        case SignalSample: {
            if (!several) {
                // No copy is made: the input pointer is set to the producer's own output buffer,
                // so writing through it would change what that producer's other readers see.
                c->producer->getSampleOutput(*c->producerOutput, stamp, sampleInPtr[i]);
                break;
            }
            Sample* src = nullptr;
            c->producer->getSampleOutput(*c->producerOutput, stamp, src);
            // Set again on each pass, since the pointer may still refer to a producer's buffer
            // from a time when the pin had a single connection.
            sampleInPtr[i] = sampleIn[i];
            if (!src || !sampleIn[i])
                break;
            // The first arrival is copied and later ones are added: with three producers giving
            // 0.1, 0.2 and 0.3 for a sample, the buffer goes 0.1, 0.3, 0.6.
            if (!pin.written) {
                std::memcpy(sampleIn[i], src, sizeof(Sample) * blockSize);
                pin.written = 1;
            } else {
                addSamples(sampleIn[i], src, blockSize);
            }
            break;
        }
        case SignalMIDI:
            c->producer->getMIDIOutput(*c->producerOutput, stamp, midiScratch);
            midiIn[i].insert(midiIn[i].end(), midiScratch.begin(), midiScratch.end());
            // The typed read appends to the scratch list, so it must be empty before the next
            // connection or these events would be delivered twice.
            midiScratch.clear();
            break;
        case SignalMagnitude:
        case SignalFrequency: {
            const bool mag = pin.type == SignalMagnitude;
            auto& ptrs = (mag ? magnitudeInPtr : frequencyInPtr)[i];
            if (!several) {
                if (mag)
                    c->producer->getMagnitudeOutput(*c->producerOutput, stamp, ptrs.data());
                else
                    c->producer->getFrequencyOutput(*c->producerOutput, stamp, ptrs.data());
                break;
            }
            auto& scratch = mag ? scratchMagnitudeFrames : scratchFrequencyFrames;
            if (mag)
                c->producer->getMagnitudeOutput(*c->producerOutput, stamp, scratch.data());
            else
                c->producer->getFrequencyOutput(*c->producerOutput, stamp, scratch.data());
            auto& own = (mag ? magnitudeIn : frequencyIn)[i];
            for (size_t f = 0; f < scratch.size(); ++f) {
                ptrs[f] = own[f];
                if (scratch[f] && own[f]) {
                    if (!pin.written)
                        std::memcpy(own[f], scratch[f], sizeof(float) * bins);
                    else
                        addFloats(own[f], scratch[f], bins);
                }
                // A disabled producer returns without writing any pointers. Nulling them here lets
                // the check above skip it, instead of mixing in the previous connection's frames a
                // second time.
                scratch[f] = nullptr;
            }
            pin.written = 1;
            break;
        }
#ifdef NODLET_DISCRETE
        case SignalDiscrete:
            c->producer->getDiscreteOutput(*c->producerOutput, stamp, discreteScratch);
            discreteIn[i].insert(discreteIn[i].end(), discreteScratch.begin(),
                                 discreteScratch.end());
            discreteScratch.clear();
            break;
#endif
        default:
            break;
        }
    }
}

// Appending leaves events grouped by connection: offsets 0, 64 from one producer and 32 from
// another become 0, 32, 64. The stable sort keeps events with equal offsets in the order they were
// gathered.
void Nodlet::sortInputEvents()
{
    for (auto& v : midiIn)
        std::stable_sort(v.begin(), v.end(), [](const MIDIEvent& a, const MIDIEvent& b) {
            return a.offset < b.offset;
        });
#ifdef NODLET_DISCRETE
    for (auto& v : discreteIn)
        std::stable_sort(v.begin(), v.end(), [](const DiscreteEvent& a, const DiscreteEvent& b) {
            return a.offset < b.offset;
        });
#endif
}

// Copies inputs to the outputs of the same index, for the first numThrough pins of each type.
// Outputs beyond that count stay as the clear left them. The indexes are unchecked, so numThrough
// must not exceed the input or output count of its type.
void Nodlet::bypassCopy()
{
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    clearTypedBuffers(Outputs, kAllSignalTypes);
    for (uint32_t i = 0; i < numThrough[SignalSample]; ++i)
        if (sampleOut[i] && sampleInPtr[i])
            std::memcpy(sampleOut[i], sampleInPtr[i], sizeof(Sample) * blockSize);
    for (uint32_t i = 0; i < numThrough[SignalMIDI]; ++i)
        midiOut[i].insert(midiOut[i].end(), midiIn[i].begin(), midiIn[i].end());
    for (int32_t type : {SignalMagnitude, SignalFrequency}) {
        auto& in = type == SignalMagnitude ? magnitudeInPtr : frequencyInPtr;
        auto& out = type == SignalMagnitude ? magnitudeOut : frequencyOut;
        // The frame count comes from the output, so the matching input needs at least as many
        // frame pointers.
        for (uint32_t i = 0; i < numThrough[type]; ++i)
            for (size_t f = 0; f < out[i].size(); ++f)
                if (out[i][f] && in[i][f])
                    std::memcpy(out[i][f], in[i][f], sizeof(float) * bins);
    }
#ifdef NODLET_DISCRETE
    for (uint32_t i = 0; i < numThrough[SignalDiscrete]; ++i)
        discreteOut[i].insert(discreteOut[i].end(), discreteIn[i].begin(), discreteIn[i].end());
#endif
}

void Nodlet::getSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out)
{
    // When disabled, nothing is evaluated and any pin gets the first sample buffer; with no sample
    // outputs, the caller's pointer is left as it was.
    if (!enabled) {
        if (!sampleOut.empty())
            out = sampleOut[0];
        return;
    }
    if (lastStamp != stamp && !busy)
        evaluateForStamp(stamp);
    out = sampleOut[pin.indexInType];
}

// Appends to the caller's list and never clears it. A disabled nodlet adds nothing.
void Nodlet::getMIDIOutput(const PinInfo& pin, uint64_t stamp, std::vector<MIDIEvent>& out)
{
    if (!enabled)
        return;
    if (lastStamp != stamp && !busy)
        evaluateForStamp(stamp);
    const auto& events = midiOut[pin.indexInType];
    out.insert(out.end(), events.begin(), events.end());
}

void Nodlet::getMagnitudeOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    if (!enabled)
        return;
    if (lastStamp != stamp && !busy)
        evaluateForStamp(stamp);
    const auto& src = magnitudeOut[pin.indexInType];
    // Copies the frame pointers, not the bins, so the data still belongs to this nodlet. The
    // caller's array must have room for as many pointers as this output has frames, as nothing
    // checks its length.
    std::copy(src.begin(), src.end(), frames);
}

void Nodlet::getFrequencyOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    if (!enabled)
        return;
    if (lastStamp != stamp && !busy)
        evaluateForStamp(stamp);
    const auto& src = frequencyOut[pin.indexInType];
    std::copy(src.begin(), src.end(), frames);
}

#ifdef NODLET_DISCRETE
void Nodlet::getDiscreteOutput(const PinInfo& pin, uint64_t stamp, std::vector<DiscreteEvent>& out)
{
    if (!enabled)
        return;
    if (lastStamp != stamp && !busy)
        evaluateForStamp(stamp);
    const auto& events = discreteOut[pin.indexInType];
    out.insert(out.end(), events.begin(), events.end());
}
#endif

} // namespace tarvik
