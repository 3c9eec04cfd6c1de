// Pull evaluation of modules: the once-per-stamp claim, typed and combined
// reads, cable summing and merging, worker-owned producers, processing modes
// with fades, meters, step-by-step evaluation and the discrete input merge.
#include "model/module/Nodlet.h"

#include "model/context/DSPInfo.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Condition.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>

namespace tarvik {

// Holds a module's claim for one evaluation. When an exception unwinds
// through the evaluation, the claim is released without recording the
// stamp, so the module is neither left busy nor taken as done.
class NodletClaim {
public:
    explicit NodletClaim(Nodlet& module) : module_(module) {}
    ~NodletClaim()
    {
        if (!finished_)
            release(module_);
    }
    NodletClaim(const NodletClaim&) = delete;
    NodletClaim& operator=(const NodletClaim&) = delete;

    // Records the stamp (outputs are complete) and releases the claim.
    void finish(uint64_t stamp)
    {
        module_.lastStamp.store(stamp, std::memory_order_release);
        finished_ = true;
        release(module_);
    }

    static void release(Nodlet& module)
    {
        module.ownerThread.store(std::thread::id{}, std::memory_order_relaxed);
        module.busy.store(0, std::memory_order_release);
        // Without the condition's lock: a wake-up lost here only costs the
        // waiter the rest of its 5 us slice.
        if (module.workerOwned && module.outputsReady)
            module.outputsReady->broadcast();
    }

private:
    Nodlet& module_;
    bool finished_ = false;
};

namespace {

constexpr uint32_t kWaitSliceNanos = 5000;
constexpr uint64_t kOfflineWaitNanos = 1000000000;

// Sums run four values at a time when the settings allow the vector path.
template <class Value>
void addInto(Value* dst, const Value* src, uint32_t n, bool vectors)
{
    if (vectors && n % 4 == 0) {
        for (uint32_t k = 0; k < n; k += 4) {
            dst[k] += src[k];
            dst[k + 1] += src[k + 1];
            dst[k + 2] += src[k + 2];
            dst[k + 3] += src[k + 3];
        }
        return;
    }
    for (uint32_t k = 0; k < n; ++k)
        dst[k] += src[k];
}

// Stable and allocation-free; near linear for the usual case of a few
// cables that each deliver their events in time order.
template <class Event, class Before>
void insertionSort(std::vector<Event>& v, Before before)
{
    for (size_t i = 1; i < v.size(); ++i) {
        if (!before(v[i], v[i - 1]))
            continue;
        Event moving = v[i];
        size_t j = i;
        for (; j > 0 && before(moving, v[j - 1]); --j)
            v[j] = v[j - 1];
        v[j] = moving;
    }
}

bool isNoteOn(const MIDIEvent& e)
{
    return (e.status & 0xF0) == 0x90;
}

// A note-on faded in keeps at least velocity 1: velocity 0 would turn it
// into a note-off and the note would be lost. A fade out may reach 0.
uint8_t fadedVelocity(uint8_t data2, double w, bool fadeIn)
{
    const uint32_t velocity = data2 & 0x7F;
    uint32_t scaled = static_cast<uint32_t>(velocity * (fadeIn ? w : 1.0 - w));
    if (fadeIn && velocity > 0 && scaled == 0)
        scaled = 1;
    return static_cast<uint8_t>(scaled);
}

void updateMeter(PinMeter& m, const Sample* x, const DSPInfo& dsp)
{
    double peak = 0.0;
    double extreme = 0.0;
    if (x) {
        for (uint32_t k = 0; k < dsp.bufferSize; ++k) {
            const double a = std::fabs(static_cast<double>(x[k]));
            if (a > peak) {
                peak = a;
                extreme = x[k];
            }
        }
    }
    const double decay = std::pow(0.5, 10.0 / (dsp.sampleRate / dsp.bufferSize));
    const double p = std::min(peak, static_cast<double>(FLT_MAX));
    m.extreme = static_cast<float>(extreme);
    if (peak > 1.0001)
        m.clipped = 1;
    if (p > m.level)
        m.level = static_cast<float>(p);
    else
        m.level = static_cast<float>(m.level * decay);
    if (m.level > m.maxLevel)
        m.maxLevel = m.level;
    if (p > m.holdLevel) {
        m.holdLevel = static_cast<float>(p);
        m.holdTime = 0.0;
    }
    m.holdTime += dsp.bufferDuration;
    if (m.holdTime >= 1.0)
        m.holdLevel = 0.0f;
    m.updated = 1;
}

template <class T>
T* at(const std::vector<T*>& v, int32_t i)
{
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Claim and readiness

bool Nodlet::claim(uint64_t stamp)
{
    int32_t idle = 0;
    if (!busy.compare_exchange_strong(idle, 1, std::memory_order_acq_rel, std::memory_order_acquire))
        return false;
    if (lastStamp.load(std::memory_order_acquire) == stamp) {
        busy.store(0, std::memory_order_release);
        return false;
    }
    ownerThread.store(std::this_thread::get_id(), std::memory_order_release);
    return true;
}

// Waits for a module busy on another thread; false once it is no longer
// busy without having reached the stamp, or past the time limit.
bool Nodlet::awaitStamp(uint64_t stamp)
{
    uint64_t deadline = 0;
    for (;;) {
        if (lastStamp.load(std::memory_order_acquire) == stamp)
            return true;
        if (busy.load(std::memory_order_acquire) == 0)
            return false;
        if (ownerThread.load(std::memory_order_acquire) == std::this_thread::get_id())
            return true;   // a cycle through a module this thread is evaluating
        const uint64_t now = PHostTimeNanos();
        if (deadline == 0) {
            const uint64_t limit = !dspInfo ? 0
                                 : dspInfo->offline ? kOfflineWaitNanos
                                 : static_cast<uint64_t>(dspInfo->bufferDuration * 1e9);
            deadline = now + limit;
        }
        if (now >= deadline)
            return false;
        if (Condition* ready = outputsReady) {
            if (ready->lock()) {
                if (busy.load(std::memory_order_acquire) != 0)
                    ready->timedWaitNanos(kWaitSliceNanos);
                ready->unlock();
            }
        } else {
            std::this_thread::sleep_for(std::chrono::nanoseconds(kWaitSliceNanos));
        }
    }
}

bool Nodlet::readyForRead(uint64_t stamp, bool combined)
{
    // Only its worker evaluates a worker-owned module.
    if (workerOwned)
        return awaitStamp(stamp);
    for (;;) {
        if (lastStamp.load(std::memory_order_acquire) == stamp)
            return true;
        if (claim(stamp)) {
            runEvaluation(stamp, combined);
            return true;
        }
        if (ownerThread.load(std::memory_order_acquire) == std::this_thread::get_id())
            return true;   // a cycle: the outputs still hold the previous block
        if (!awaitStamp(stamp) && busy.load(std::memory_order_acquire) != 0)
            return false;  // still busy elsewhere after the time limit
    }
}

// ---------------------------------------------------------------------------
// Block evaluation

void Nodlet::evaluateForStamp(uint64_t stamp)
{
    int32_t idle = 0;
    if (!busy.compare_exchange_strong(idle, 1, std::memory_order_acq_rel, std::memory_order_acquire))
        return;
    ownerThread.store(std::this_thread::get_id(), std::memory_order_release);
    runEvaluation(stamp, false);
}

void Nodlet::clearInputsForBlock(bool withDiscrete)
{
    for (PinInfo& pin : inputPins)
        if (pin.connections >= 2)
            pin.written = 0;
    for (auto& v : midiIn)
        v.clear();
#ifdef NODLET_DISCRETE
    if (withDiscrete)
        for (auto& v : discreteIn)
            v.clear();
#else
    (void)withDiscrete;
#endif
}

void Nodlet::runEvaluation(uint64_t stamp, bool combined)
{
    NodletClaim claimed(*this);
    clearInputsForBlock(!combined);
    currentStamp = stamp;
    gatherConnections(stamp, combined);
    clearTypedBuffers(Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    if (!combined)
        clearTypedBuffers(Outputs, SignalDiscrete);
#endif
    sortInputEvents(!combined);
    applyProcessingMode(combined);
    if (monitoring)
        updateMeters(true);
    claimed.finish(stamp);
}

void Nodlet::gatherInputs(uint64_t stamp, bool resetFirst)
{
    if (!enabled || lastStamp.load(std::memory_order_acquire) == stamp || !claim(stamp))
        return;
    NodletClaim claimed(*this);
    currentStamp = stamp;
    if (resetFirst)
        clearInputsForBlock(true);
    gatherConnections(stamp, false);
    if (monitoring)
        updateMeters(false);
    clearTypedBuffers(Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Outputs, SignalDiscrete);
#endif
    sortInputEvents(true);
    claimed.finish(stamp);
}

void Nodlet::gatherInputsCombined(uint64_t stamp)
{
    if (!enabled || lastStamp.load(std::memory_order_acquire) == stamp || !claim(stamp))
        return;
    NodletClaim claimed(*this);
    currentStamp = stamp;
    gatherConnections(stamp, true);
    if (monitoring)
        updateMeters(false);
    clearTypedBuffers(Outputs, SignalMIDI);
    sortInputEvents(false);
    claimed.finish(stamp);
}

void Nodlet::gatherConnections(uint64_t stamp, bool combined)
{
    deferredConnections.clear();
    bool deferred = false;
    for (InputConnection* c : inputConnections) {
        Nodlet* producer = c->producer;
        if (producer->workerOwned || producer->waitsOnWorker.load(std::memory_order_relaxed)) {
            deferredConnections.push_back(c);
            deferred = true;
            continue;
        }
        readCable(*c, stamp, combined ? ReadKind::Combined : ReadKind::Plain);
    }
    waitsOnWorker.store(deferred, std::memory_order_relaxed);
    if (deferred) {
        if (combined)
            pullDeferredInputsCombined(stamp);
        else
            pullDeferredInputs(stamp);
    }
}

void Nodlet::pullDeferredInputs(uint64_t stamp)
{
    for (InputConnection* c : deferredConnections)
        readCable(*c, stamp, c->producer->workerOwned ? ReadKind::Waiting : ReadKind::Plain);
}

void Nodlet::pullDeferredInputsCombined(uint64_t stamp)
{
    for (InputConnection* c : deferredConnections)
        readCable(*c, stamp, c->producer->workerOwned ? ReadKind::CombinedWaiting : ReadKind::Combined);
}

void Nodlet::readCable(InputConnection& cable, uint64_t stamp, ReadKind kind)
{
    PinInfo& pin = *cable.listenerInput;
    const PinInfo& out = *cable.producerOutput;
    Nodlet& producer = *cable.producer;
    const size_t i = static_cast<size_t>(pin.indexInType);
    const bool several = pin.connections >= 2;
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    const bool vectors = dspInfo && dspInfo->useVectors;
    const bool combined = kind == ReadKind::Combined || kind == ReadKind::CombinedWaiting;

    Sample* samples = nullptr;
    auto readCombined = [&] {
        if (kind == ReadKind::Combined)
            producer.evaluate(out, stamp, samples, midiScratch, scratchMagnitudeFrames.data(),
                              scratchFrequencyFrames.data());
        else
            producer.waitOutputsCombined(out, stamp, samples, midiScratch,
                                         scratchMagnitudeFrames.data(), scratchFrequencyFrames.data());
    };

    switch (pin.type) {
    case SignalSample: {
        if (i >= sampleInPtr.size())
            break;
        if (combined)
            readCombined();
        else if (kind == ReadKind::Waiting)
            producer.waitSampleOutput(out, stamp, samples);
        else
            producer.getSampleOutput(out, stamp, samples);
        if (!several) {
            if (samples)
                sampleInPtr[i] = samples;
            break;
        }
        Sample* own = sampleIn[i];
        if (!own)
            break;
        sampleInPtr[i] = own;
        if (!pin.written) {
            // A cable that hands out nothing counts as silence.
            if (samples)
                std::memcpy(own, samples, sizeof(Sample) * blockSize);
            else
                std::memset(own, 0, sizeof(Sample) * blockSize);
            pin.written = 1;
        } else if (samples) {
            addInto(own, samples, blockSize, vectors);
        }
        break;
    }
    case SignalMIDI:
        if (i >= midiIn.size())
            break;
        if (combined)
            readCombined();
        else if (kind == ReadKind::Waiting)
            producer.waitMIDIOutput(out, stamp, midiScratch);
        else
            producer.getMIDIOutput(out, stamp, midiScratch);
        midiIn[i].insert(midiIn[i].end(), midiScratch.begin(), midiScratch.end());
        break;
    case SignalMagnitude:
    case SignalFrequency: {
        const bool magnitude = pin.type == SignalMagnitude;
        auto& inputs = magnitude ? magnitudeInPtr : frequencyInPtr;
        if (i >= inputs.size())
            break;
        auto& scratch = magnitude ? scratchMagnitudeFrames : scratchFrequencyFrames;
        if (combined)
            readCombined();
        else if (magnitude)
            kind == ReadKind::Waiting ? producer.waitMagnitudeOutput(out, stamp, scratch.data())
                                      : producer.getMagnitudeOutput(out, stamp, scratch.data());
        else
            kind == ReadKind::Waiting ? producer.waitFrequencyOutput(out, stamp, scratch.data())
                                      : producer.getFrequencyOutput(out, stamp, scratch.data());
        std::vector<float*>& ptrs = inputs[i];
        const std::vector<float*>& own = (magnitude ? magnitudeIn : frequencyIn)[i];
        const size_t frames = std::min(ptrs.size(), scratch.size());
        for (size_t f = 0; f < frames; ++f) {
            if (!several) {
                if (scratch[f])
                    ptrs[f] = scratch[f];
                continue;
            }
            if (f >= own.size() || !own[f])
                continue;
            ptrs[f] = own[f];
            if (!pin.written) {
                if (scratch[f])
                    std::memcpy(own[f], scratch[f], sizeof(float) * bins);
                else
                    std::memset(own[f], 0, sizeof(float) * bins);
            } else if (scratch[f]) {
                addInto(own[f], scratch[f], bins, vectors);
            }
        }
        if (several)
            pin.written = 1;
        break;
    }
#ifdef NODLET_DISCRETE
    case SignalDiscrete:
        if (combined || i >= discreteIn.size())
            break;
        if (kind == ReadKind::Waiting)
            producer.waitDiscreteOutput(out, stamp, discreteScratch);
        else
            producer.getDiscreteOutput(out, stamp, discreteScratch);
        discreteIn[i].insert(discreteIn[i].end(), discreteScratch.begin(), discreteScratch.end());
        discreteScratch.clear();
        break;
#endif
    default:
        break;
    }
    // A combined read of a disabled producer may fill any scratch.
    midiScratch.clear();
    std::fill(scratchMagnitudeFrames.begin(), scratchMagnitudeFrames.end(), nullptr);
    std::fill(scratchFrequencyFrames.begin(), scratchFrequencyFrames.end(), nullptr);
}

void Nodlet::sortInputEvents(bool withDiscrete)
{
    for (auto& v : midiIn)
        insertionSort(v, [](const MIDIEvent& a, const MIDIEvent& b) { return a.offset < b.offset; });
#ifdef NODLET_DISCRETE
    if (withDiscrete)
        for (auto& v : discreteIn)
            insertionSort(v, [](const DiscreteEvent& a, const DiscreteEvent& b) {
                return a.offset < b.offset;
            });
#else
    (void)withDiscrete;
#endif
}

void Nodlet::updateMeters(bool outputsToo)
{
    if (!dspInfo)
        return;
    for (size_t i = 0; i < sampleInMeters.size() && i < sampleInPtr.size(); ++i)
        updateMeter(sampleInMeters[i], sampleInPtr[i], *dspInfo);
    for (size_t i = 0; i < midiInActivity.size() && i < midiIn.size(); ++i)
        midiInActivity[i].mark(midiIn[i]);
    if (!outputsToo)
        return;
    for (size_t i = 0; i < sampleOutMeters.size() && i < sampleOut.size(); ++i)
        updateMeter(sampleOutMeters[i], sampleOut[i], *dspInfo);
    for (size_t i = 0; i < midiOutActivity.size() && i < midiOut.size(); ++i)
        midiOutActivity[i].mark(midiOut[i]);
}

// ---------------------------------------------------------------------------
// Typed reads

void Nodlet::handOutSilence(const PinInfo& pin, Sample*& sample, float** magnitude, float** frequency)
{
    if (!dspInfo)
        return;
    if (pin.type == SignalSample)
        sample = dspInfo->silentBlock;
    float** frames = pin.type == SignalMagnitude ? magnitude : pin.type == SignalFrequency ? frequency : nullptr;
    if (frames)
        std::fill(frames, frames + dspInfo->framesPerBlock, dspInfo->silentFrame);
}

void Nodlet::getSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out)
{
    if (!enabled) {
        if (!sampleOut.empty())
            out = sampleOut[0];
        return;
    }
    if (!readyForRead(stamp, false)) {
        handOutSilence(pin, out, nullptr, nullptr);
        return;
    }
    if (Sample* buffer = at(sampleOut, pin.indexInType))
        out = buffer;
}

void Nodlet::waitSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out)
{
    if (!enabled) {
        if (!sampleOut.empty())
            out = sampleOut[0];
        return;
    }
    if (!awaitStamp(stamp)) {
        handOutSilence(pin, out, nullptr, nullptr);
        return;
    }
    if (Sample* buffer = at(sampleOut, pin.indexInType))
        out = buffer;
}

namespace {

template <class Event>
void appendEvents(const std::vector<std::vector<Event>>& outputs, int32_t index, std::vector<Event>& out)
{
    if (index < 0 || static_cast<size_t>(index) >= outputs.size())
        return;
    const auto& events = outputs[static_cast<size_t>(index)];
    out.insert(out.end(), events.begin(), events.end());
}

void copyFrames(const std::vector<std::vector<float*>>& outputs, int32_t index, float** frames)
{
    if (!frames || index < 0 || static_cast<size_t>(index) >= outputs.size())
        return;
    const auto& src = outputs[static_cast<size_t>(index)];
    std::copy(src.begin(), src.end(), frames);
}

} // namespace

void Nodlet::getMIDIOutput(const PinInfo& pin, uint64_t stamp, std::vector<MIDIEvent>& out)
{
    if (enabled && readyForRead(stamp, false))
        appendEvents(midiOut, pin.indexInType, out);
}

void Nodlet::waitMIDIOutput(const PinInfo& pin, uint64_t stamp, std::vector<MIDIEvent>& out)
{
    if (enabled && awaitStamp(stamp))
        appendEvents(midiOut, pin.indexInType, out);
}

void Nodlet::getMagnitudeOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    if (!enabled)
        return;
    Sample* unused = nullptr;
    if (readyForRead(stamp, false))
        copyFrames(magnitudeOut, pin.indexInType, frames);
    else
        handOutSilence(pin, unused, frames, nullptr);
}

void Nodlet::waitMagnitudeOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    if (!enabled)
        return;
    Sample* unused = nullptr;
    if (awaitStamp(stamp))
        copyFrames(magnitudeOut, pin.indexInType, frames);
    else
        handOutSilence(pin, unused, frames, nullptr);
}

void Nodlet::getFrequencyOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    if (!enabled)
        return;
    Sample* unused = nullptr;
    if (readyForRead(stamp, false))
        copyFrames(frequencyOut, pin.indexInType, frames);
    else
        handOutSilence(pin, unused, nullptr, frames);
}

void Nodlet::waitFrequencyOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    if (!enabled)
        return;
    Sample* unused = nullptr;
    if (awaitStamp(stamp))
        copyFrames(frequencyOut, pin.indexInType, frames);
    else
        handOutSilence(pin, unused, nullptr, frames);
}

#ifdef NODLET_DISCRETE
void Nodlet::getDiscreteOutput(const PinInfo& pin, uint64_t stamp, std::vector<DiscreteEvent>& out)
{
    if (enabled && readyForRead(stamp, false))
        appendEvents(discreteOut, pin.indexInType, out);
}

void Nodlet::waitDiscreteOutput(const PinInfo& pin, uint64_t stamp, std::vector<DiscreteEvent>& out)
{
    if (enabled && awaitStamp(stamp))
        appendEvents(discreteOut, pin.indexInType, out);
}

void Nodlet::collectDiscreteInputs()
{
    collectDiscreteEventGroups(discreteIn.data(), discreteIn.size(), collectedDiscreteInputs,
                               discreteGroups);
}
#endif

// ---------------------------------------------------------------------------
// The combined family

void Nodlet::evaluate(const PinInfo& pin, uint64_t stamp, Sample*& sample,
                      std::vector<MIDIEvent>& midi, float** magnitude, float** frequency)
{
    if (enabled && !readyForRead(stamp, true)) {
        handOutSilence(pin, sample, magnitude, frequency);
        return;
    }
    waitOutputsCombined(pin, stamp, sample, midi, magnitude, frequency);
}

void Nodlet::waitOutputsCombined(const PinInfo& pin, uint64_t stamp, Sample*& sample,
                                 std::vector<MIDIEvent>& midi, float** magnitude, float** frequency)
{
    if (!enabled) {
        if (!sampleOut.empty())
            sample = sampleOut[0];
        copyFrames(magnitudeOut, 0, magnitude);
        copyFrames(frequencyOut, 0, frequency);
        return;
    }
    if (workerOwned && !awaitStamp(stamp)) {
        handOutSilence(pin, sample, magnitude, frequency);
        return;
    }
    switch (pin.type) {
    case SignalSample:
        if (Sample* buffer = at(sampleOut, pin.indexInType))
            sample = buffer;
        break;
    case SignalMIDI:
        appendEvents(midiOut, pin.indexInType, midi);
        break;
    case SignalMagnitude:
        copyFrames(magnitudeOut, pin.indexInType, magnitude);
        break;
    case SignalFrequency:
        copyFrames(frequencyOut, pin.indexInType, frequency);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Processing modes and fades

void Nodlet::applyProcessingMode(bool combined)
{
    const int32_t requested = requestedMode;
    blockMode = requested;
    if (requested < ModeProcess || requested > ModeBypass)
        return;
    // Without fades, or leaving a mode the table does not know, the switch
    // takes effect at once.
    if (fromMode != requested && (!useFades || fromMode < ModeProcess || fromMode > ModeBypass)) {
        fromMode = requested;
        if (requested == ModeMute)
            muteCleared = true;
    }
    const int32_t from = fromMode;
    if (from == requested) {
        switch (requested) {
        case ModeProcess:
            process();
            break;
        case ModeMute:
            // The combined entry clears once and then leaves the outputs
            // alone; its MIDI outputs are emptied every block anyway.
            if (!combined || muteCleared) {
                clearTypedBuffers(Outputs, kAllSignalTypes);
                muteCleared = false;
            }
            break;
        default:
            clearBuffers(kAllSignalTypes);
            break;
        }
        return;
    }
    switch (requested) {
    case ModeProcess:
        process();
        fadeOutputs(kAllSignalTypes, true);
        if (from == ModeBypass)
            addFadedBypass(kAllSignalTypes, false);
        break;
    case ModeMute:
        if (from == ModeProcess)
            process();
        else
            clearBuffers(kAllSignalTypes);
        fadeOutputs(kAllSignalTypes, false);
        break;
    default:
        if (from == ModeProcess) {
            process();
            fadeOutputs(kAllSignalTypes, false);
            addFadedBypass(kAllSignalTypes, true);
        } else {
            clearBuffers(kAllSignalTypes);
            fadeOutputs(kAllSignalTypes, true);
        }
        break;
    }
    advanceFade(requested);
}

void Nodlet::advanceFade(int32_t mode)
{
    fadePosition += dspInfo ? dspInfo->bufferSize : 0;
    if (!dspInfo || fadePosition >= dspInfo->fadeLength) {
        fadePosition = 0;
        fromMode = mode;
        if (mode == ModeMute)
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
    if (position + 1 < dsp.fadeLength)
        return dsp.fadeLength - position - 1;
    return 0;
}

double blockFactor(const DSPInfo& dsp, uint32_t position)
{
    return position < dsp.fadeLength ? dsp.fadeTable[position] : 1.0;
}

bool includes(int32_t type, int32_t one)
{
    return type == kAllSignalTypes || type == one;
}

} // namespace

void Nodlet::clearBuffers(int32_t type)
{
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    if (includes(type, SignalSample)) {
        clearTypedBuffers(Outputs, SignalSample);
        for (uint32_t i = 0; i < numThrough[SignalSample] && i < sampleOut.size(); ++i)
            if (sampleOut[i] && sampleInPtr[i])
                std::memcpy(sampleOut[i], sampleInPtr[i], sizeof(Sample) * blockSize);
    }
    if (includes(type, SignalMIDI)) {
        clearTypedBuffers(Outputs, SignalMIDI);
        for (uint32_t i = 0; i < numThrough[SignalMIDI] && i < midiOut.size(); ++i)
            midiOut[i].insert(midiOut[i].end(), midiIn[i].begin(), midiIn[i].end());
    }
    for (int32_t spectral : {SignalMagnitude, SignalFrequency}) {
        if (!includes(type, spectral))
            continue;
        clearTypedBuffers(Outputs, spectral);
        auto& in = spectral == SignalMagnitude ? magnitudeInPtr : frequencyInPtr;
        auto& out = spectral == SignalMagnitude ? magnitudeOut : frequencyOut;
        for (uint32_t i = 0; i < numThrough[spectral] && i < out.size(); ++i)
            for (size_t f = 0; f < out[i].size() && f < in[i].size(); ++f)
                if (out[i][f] && in[i][f])
                    std::memcpy(out[i][f], in[i][f], sizeof(float) * bins);
    }
#ifdef NODLET_DISCRETE
    if (includes(type, SignalDiscrete)) {
        clearTypedBuffers(Outputs, SignalDiscrete);
        for (uint32_t i = 0; i < numThrough[SignalDiscrete] && i < discreteOut.size(); ++i)
            discreteOut[i].insert(discreteOut[i].end(), discreteIn[i].begin(), discreteIn[i].end());
    }
#endif
}

void Nodlet::fadeOutputs(int32_t type, bool fadeIn)
{
    if (!dspInfo)
        return;
    const DSPInfo& dsp = *dspInfo;
    const uint32_t n = fadeSpan(dsp, fadePosition);
    const double* g = dsp.fadeTable + fadePosition;
    const double w = blockFactor(dsp, fadePosition);
    if (includes(type, SignalSample)) {
        for (Sample* out : sampleOut) {
            if (!out)
                continue;
            for (uint32_t k = 0; k < n; ++k)
                out[k] = static_cast<Sample>(out[k] * (fadeIn ? g[k] : 1.0 - g[k]));
            if (!fadeIn)
                std::fill(out + n, out + dsp.bufferSize, Sample(0));
        }
    }
    if (includes(type, SignalMIDI))
        for (auto& events : midiOut)
            for (MIDIEvent& e : events)
                if (isNoteOn(e))
                    e.data2 = fadedVelocity(e.data2, w, fadeIn);
    const float factor = static_cast<float>(fadeIn ? w : 1.0 - w);
    for (int32_t spectral : {SignalMagnitude, SignalFrequency}) {
        if (!includes(type, spectral))
            continue;
        for (auto& frames : spectral == SignalMagnitude ? magnitudeOut : frequencyOut)
            for (float* frame : frames)
                if (frame)
                    for (uint32_t b = 0; b < dsp.fftBins; ++b)
                        frame[b] *= factor;
    }
}

void Nodlet::addFadedBypass(int32_t type, bool fadeIn)
{
    if (!dspInfo)
        return;
    const DSPInfo& dsp = *dspInfo;
    const uint32_t n = fadeSpan(dsp, fadePosition);
    const double* g = dsp.fadeTable + fadePosition;
    const double w = blockFactor(dsp, fadePosition);
    if (includes(type, SignalSample)) {
        for (uint32_t i = 0; i < numThrough[SignalSample] && i < sampleOut.size(); ++i) {
            Sample* out = sampleOut[i];
            const Sample* in = sampleInPtr[i];
            if (!out || !in)
                continue;
            for (uint32_t k = 0; k < n; ++k)
                out[k] = static_cast<Sample>(out[k] + (fadeIn ? g[k] : 1.0 - g[k]) * in[k]);
            if (fadeIn)
                for (uint32_t k = n; k < dsp.bufferSize; ++k)
                    out[k] += in[k];
        }
    }
    if (includes(type, SignalMIDI)) {
        for (uint32_t i = 0; i < numThrough[SignalMIDI] && i < midiOut.size(); ++i) {
            for (MIDIEvent e : midiIn[i]) {
                if (isNoteOn(e))
                    e.data2 = fadedVelocity(e.data2, w, fadeIn);
                midiOut[i].push_back(e);
            }
        }
    }
    const float factor = static_cast<float>(fadeIn ? w : 1.0 - w);
    for (int32_t spectral : {SignalMagnitude, SignalFrequency}) {
        if (!includes(type, spectral))
            continue;
        auto& in = spectral == SignalMagnitude ? magnitudeInPtr : frequencyInPtr;
        auto& out = spectral == SignalMagnitude ? magnitudeOut : frequencyOut;
        for (uint32_t i = 0; i < numThrough[spectral] && i < out.size(); ++i)
            for (size_t f = 0; f < out[i].size() && f < in[i].size(); ++f)
                if (out[i][f] && in[i][f])
                    for (uint32_t b = 0; b < dsp.fftBins; ++b)
                        out[i][f][b] += factor * in[i][f][b];
    }
}

// ---------------------------------------------------------------------------
// Step-by-step evaluation

void Nodlet::evaluateSample(const PinInfo& pin, uint64_t stamp, Sample& value,
                            std::vector<MIDIEvent>& midi
#ifdef NODLET_DISCRETE
                            , std::vector<DiscreteEvent>& discrete
#endif
)
{
    if (!enabled) {
        if (!sampleOut.empty())
            value = 0;
        return;
    }
    auto pull = [this, stamp](InputConnection* c, Sample& step) {
#ifdef NODLET_DISCRETE
        c->producer->evaluateSample(*c->producerOutput, stamp, step, midiScratch, discreteScratch);
#else
        c->producer->evaluateSample(*c->producerOutput, stamp, step, midiScratch);
#endif
    };
    if (claim(stamp)) {
        NodletClaim claimed(*this);
        for (const PinInfo& in : inputPins)
            if (in.type == SignalSample && in.connections >= 2)
                sampleInStep[static_cast<size_t>(in.indexInType)] = 0;
        currentStamp = stamp;
        for (InputConnection* c : inputConnections) {
            const PinInfo& in = *c->listenerInput;
            const size_t i = static_cast<size_t>(in.indexInType);
            Sample step = 0;
            switch (in.type) {
            case SignalSample:
                pull(c, step);
                if (i < sampleInStep.size())
                    sampleInStep[i] = in.connections >= 2 ? sampleInStep[i] + step : step;
                break;
            case SignalMIDI:
                pull(c, step);
                if (i < midiIn.size())
                    midiIn[i].insert(midiIn[i].end(), midiScratch.begin(), midiScratch.end());
                break;
#ifdef NODLET_DISCRETE
            case SignalDiscrete:
                pull(c, step);
                if (i < discreteIn.size())
                    discreteIn[i].insert(discreteIn[i].end(), discreteScratch.begin(), discreteScratch.end());
                break;
#endif
            default:
                break;   // spectral cables carry nothing step by step
            }
            midiScratch.clear();
#ifdef NODLET_DISCRETE
            discreteScratch.clear();
#endif
        }
        switch (requestedMode) {
        case ModeBypass:
            clearBuffers(SignalMIDI);
#ifdef NODLET_DISCRETE
            clearBuffers(SignalDiscrete);
#endif
            std::fill(sampleOutStep.begin(), sampleOutStep.end(), Sample(0));
            for (uint32_t i = 0; i < numThrough[SignalSample] && i < sampleOutStep.size(); ++i)
                sampleOutStep[i] = sampleInStep[i];
            break;
        case ModeMute:
            std::fill(sampleOutStep.begin(), sampleOutStep.end(), Sample(0));
            clearTypedBuffers(Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
            clearTypedBuffers(Outputs, SignalDiscrete);
#endif
            break;
        case ModeProcess:
            processSample();
            break;
        default:
            break;
        }
        claimed.finish(stamp);
    }
    const int32_t index = pin.indexInType;
    switch (pin.type) {
    case SignalSample:
        if (index >= 0 && static_cast<size_t>(index) < sampleOutStep.size())
            value = sampleOutStep[static_cast<size_t>(index)];
        break;
    case SignalMIDI:
        appendEvents(midiOut, index, midi);
        break;
#ifdef NODLET_DISCRETE
    case SignalDiscrete:
        appendEvents(discreteOut, index, discrete);
        break;
#endif
    default:
        break;
    }
}

} // namespace tarvik
