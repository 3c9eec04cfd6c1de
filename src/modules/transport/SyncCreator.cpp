/*
 * Computes a transport position block by block from control signals and publishes it as a sync
 * record. Each tick reads the inputs and either restarts at zero or advances by one block;
 * connectListeners then copies the result into the record and hands it on. position_ leaves the
 * offset out, positionWithOffset_ is the published value, and bar_ tracks a position together with
 * its bar start. Parameter changes only store atomic requests, which the tick takes over at points
 * where the bar count stays consistent.
 */
#include "modules/transport/SyncCreator.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/sync/MusicalPosition.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/hosttime/PHostTime.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvik {

// In 3/4 a position of 7.5 is two and a half bars of 3 quarters, so the bar start becomes 6.
void BarPosition::set(double p)
{
    const double q = quarterNotesPerBar();
    barStart = std::trunc(p / q) * q;
    position = p;
}

// A refused signature leaves the whole record unchanged.
bool BarPosition::takeSignature(int32_t num, int32_t den)
{
    if (!MusicalPosition::isValidSignature(num, den))
        return false;
    numerator = num;
    denominator = den;
    if (position >= 0)
        set(position);
    return true;
}

SyncCreator::SyncCreator()
{
    declare(kTypeId, "Sync Creator").flags(DefaultFlags | FlagSyncSource);
    setInstanceName(getInstanceName());
    pins(SignalSample,
         {"Playing Gate", "Tempo in BPM", "Reset to 0 at trigger", "Offset in PPQ", "Looping Gate",
          "Cycle Start Pos in PPQ", "Cycle End Pos in PPQ"},
         {});
    std::vector<std::string> numbers;
    for (int i = 1; i <= 64; ++i)
        numbers.push_back(std::to_string(i));
    param(ParamNumerator, "Time signature numerator").choices(std::move(numbers)).value(3)
        .onChange([this] {
            // The choice is an index from 0, so the default 3 means 4; the clamp keeps the result
            // within 1..64.
            requestedNumerator_ = std::clamp(param(ParamNumerator).choice(), 0, 63) + 1;
        });
    param(ParamDenominator, "Time signature denominator").choices({"1", "2", "4", "8", "16", "32"}).value(2)
        .onChange([this] {
            // The index is the power of two: 2 gives 4, and 5 gives the highest value, 32.
            requestedDenominator_ = 1 << std::clamp(param(ParamDenominator).choice(), 0, 5);
        });
}

SyncCreator::~SyncCreator()
{
    if (NodletContext* context = getContext())
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->removeSource(this);
    placement_.leave(*this, this);
}

void SyncCreator::initialize()
{
    if (NodletContext* context = getContext())
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->addSource(this);
    placement_.join(*this, this);
}

void SyncCreator::preDSPInfoChanged()
{
    placement_.beforeChange(*this);
}

void SyncCreator::dspInfoChanged()
{
    placement_.afterChange(*this, this);
}

// Runs on the block thread only. The bar start is worked out again in the new signature, so
// callers that then move bar_ must do so after this call.
void SyncCreator::takeRequestedSignature()
{
    numerator_ = requestedNumerator_.load(std::memory_order_relaxed);
    denominator_ = requestedDenominator_.load(std::memory_order_relaxed);
    bar_.takeSignature(numerator_, denominator_);
}

void SyncCreator::clockTick(uint64_t stamp, int preClock)
{
    if (preClock || getProcessingMode() != ModeProcess)
        return;
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    const uint32_t frames = dsp->bufferSize;
    reset_ = false;
    resetOffset_ = 0;
    // At position 0 no bar has begun to count, so a new signature can apply at once, even while
    // stopped.
    if (position_ == 0.0)
        takeRequestedSignature();
    // Left by the walk for a step of an edit that changes a cable into the
    // module (NodletInstance::endFenceable): its inputs are the step's. The
    // transport runs on with the gates, tempo and offset of the block
    // before, as it would with its inputs held, so what follows it keeps
    // time with the rest of the patch; a reset meanwhile is lost.
    if (NodletRunState::tickLeft(*this, stamp) || readInputs(stamp, frames))
        advance(frames, dsp->sampleRate);
}

// A gate is open only if every sample of the block is exactly 1.0, while a single trigger sample
// of 1.0 is enough to reset. Tempo and offset are averaged over the block; the loop bounds come
// from its first sample.
bool SyncCreator::readInputs(uint64_t stamp, uint32_t frames)
{
    gatherInputs(stamp, true);
    playing_ = true;
    looping_ = true;
    const Sample* play = in(PlayingGate);
    const Sample* tempo = in(TempoIn);
    const Sample* trigger = in(ResetTrigger);
    const Sample* offsetIn = in(OffsetIn);
    const Sample* loop = in(LoopingGate);
    double tempoSum = 0.0;
    double offsetSum = 0.0;
    uint32_t lastTrigger = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        playing_ = playing_ && play[i] == 1.0;
        looping_ = looping_ && loop[i] == 1.0;
        if (trigger[i] == 1.0) {
            reset_ = true;
            lastTrigger = i;
        }
        tempoSum += tempo[i];
        offsetSum += offsetIn[i];
    }
    cycleStart_ = in(CycleStartIn)[0];
    cycleEnd_ = in(CycleEndIn)[0];
    const double meanTempo = tempoSum / frames;
    // A constant 0.05 must not sum to a hair above it.
    tempo_ = meanTempo > 0.05 + 1e-9 ? meanTempo : 120.0;
    offset_ = offsetSum / frames;
    if (!reset_)
        return true;
    // Samples from the last trigger to the end of the block: a trigger at sample 500 of 512 gives
    // 12. It becomes the record's sample position.
    resetOffset_ = static_cast<int32_t>(frames - lastTrigger);
    position_ = barStart_ = 0.0;
    positionWithOffset_ = barStartWithOffset_ = offset_;
    takeRequestedSignature();
    bar_.set(0.0);
    if (looping_ && cycleStart_ >= 0)
        bar_.set(cycleStart_);
    // Skips advance, so the position stays at 0 for this block and moves on from there in the next
    // one.
    return false;
}

void SyncCreator::advance(uint32_t frames, double sampleRate)
{
    if (!playing_)
        return;
    // Quarter notes per block: 480 frames at 120 bpm and 48000 Hz add 0.02.
    position_ += frames * tempo_ / 60.0 / sampleRate;
    positionWithOffset_ = position_ + offset_;
    if (positionWithOffset_ >= 0)
        bar_.set(positionWithOffset_);
    const double q = 4.0 * numerator_ / denominator_;
    if (looping_ && bar_.position > cycleEnd_) {
        // Carries the overshoot into the loop instead of jumping to its exact start, so no time is
        // lost: with a loop from 4 to 8, a position of 8.02 becomes 4.02.
        const double wrapped = bar_.position + cycleStart_ - cycleEnd_;
        if (wrapped >= 0)
            bar_.set(wrapped);
        positionWithOffset_ = bar_.position;
        // Takes the offset out again, as the next block adds it back; otherwise it would count
        // twice after a wrap.
        position_ = positionWithOffset_ - offset_;
        barStart_ = std::trunc(cycleStart_ / q) * q;
    }
    // A requested signature waits for this bar line, so the running bar keeps its length. q still
    // holds the old length, and the new one applies from the next block.
    if (position_ - barStart_ >= q) {
        barStart_ += q;
        barStartWithOffset_ = barStart_ + offset_;
        if (requestedNumerator_.load(std::memory_order_relaxed) != numerator_ ||
            requestedDenominator_.load(std::memory_order_relaxed) != denominator_)
            takeRequestedSignature();
    }
}

// Relies on the state left by the last tick. Without DSP settings the record is handed on as it
// stands.
void SyncCreator::connectListeners()
{
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp) {
        SyncSource::connectListeners();
        return;
    }
    SyncInfo& info = getSourceSyncInfo();
    info.samplePosition = reset_ ? resetOffset_ : info.samplePosition + dsp->bufferSize;
    info.hostTime = static_cast<double>(PHostTimeNanos());
    info.ppqPos = positionWithOffset_;
    info.tempo = tempo_;
    info.timeSigNumerator = numerator_;
    info.timeSigDenominator = denominator_;
    // The bar record may still stand where a reset or a wrap left it while
    // the position moved by the offset: the record's bar start is the one
    // that holds its position.
    const double q = 4.0 * numerator_ / denominator_;
    info.barStartPos = bar_.barStart;
    // After a reset in 4/4 with an offset of 5, the bar start is still 0 while the position is 5;
    // this moves it to 4.
    if (info.ppqPos >= 0 && (info.ppqPos < info.barStartPos || info.ppqPos > info.barStartPos + q))
        info.barStartPos = std::trunc(info.ppqPos / q) * q;
    info.playing = playing_ ? 1 : 0;
    info.looping = looping_ ? 1 : 0;
    info.reserved72 = 0;
    // Raised by a flipped gate, a reset or moved loop bounds while looping. A new tempo or
    // signature, or the wrap itself, does not raise it.
    bool changed = playing_ != previousPlaying_ || looping_ != previousLooping_ || reset_;
    if (looping_) {
        changed = changed || cycleStart_ != previousCycleStart_ || cycleEnd_ != previousCycleEnd_;
        info.loopStart = previousCycleStart_ = cycleStart_;
        info.loopEnd = previousCycleEnd_ = cycleEnd_;
    }
    info.changed = changed ? 1 : 0;
    info.prepare(static_cast<int32_t>(dsp->bufferSize), dsp->sampleRate, getName());
    previousPlaying_ = playing_;
    previousLooping_ = looping_;
    // A reset moves one record only; a muted module hands on the next ones
    // as they follow it.
    reset_ = false;
    // Comes last, because the record must be complete before it is handed on.
    SyncSource::connectListeners();
}

} // namespace tarvik
