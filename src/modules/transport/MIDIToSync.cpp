#include "modules/transport/MIDIToSync.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/hosttime/PHostTime.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvik {

namespace {

// 24 clocks per quarter note: a mean clock interval of d ns is 2.5e9 / d
// quarter notes per minute.
constexpr double kClockNsAtOneBPM = 2.5e9;
// An interval longer than this many intervals at the current estimate is a
// gap in the clock (a pause, a cable pulled), not a tempo.
constexpr double kGapFactor = 4.0;
constexpr double kMinMeasuredTempo = 0.001;
constexpr double kMaxMeasuredTempo = 999.999;

} // namespace

MIDIToSync::MIDIToSync()
{
    declare(kTypeId, "MIDI Clock To Sync").flags(DefaultFlags | FlagSyncSource);
    setInstanceName(getInstanceName());
    pins(SignalMIDI, 1, 0);
    // The measured tempo written into "Tempo" must not mark the patch
    // modified; a tempo the user sets to override it must.
    boolParam(ParamOverrideTempo, "Override tempo").onChange([this] {
        if (Parameter* tempo = getParameter(ParamTempo))
            tempo->setSaveable(param(ParamOverrideTempo).flag());
    });
    param(ParamTempo, "Tempo")
        .range(0.001, 999.999)
        .step(0.001)
        .value(120)
        .unit("bpm")
        .decimals(3)
        .control(Control::TextBox)
        .saveable(false);
    // The shown tempo is taken over when the override is switched on.
    onChange({ParamTempo, ParamOverrideTempo}, [this] { tempoValue_ = param(ParamTempo).value(); });
    std::vector<std::string> numbers;
    for (int i = 1; i <= 64; ++i)
        numbers.push_back(std::to_string(i));
    param(ParamNumerator, "Time signature numerator")
        .choices(std::move(numbers))
        .value(3)
        .property("useCachedChoice", "1")
        .onChange([this] { numerator_ = std::clamp(param(ParamNumerator).choice(), 0, 63) + 1; });
    param(ParamDenominator, "Time signature denominator").choices({"1", "2", "4", "8", "16", "32"}).value(2).onChange([this] {
        denominator_ = 1 << std::clamp(param(ParamDenominator).choice(), 0, 5);
    });
    param(ParamResync, "Hard Clock Resynch")
        .choices({"each measure", "each 2 measure", "each 4 measure", "each 8 measure", "never"})
        .value(0)
        .onChange([this] {
            const int index = std::clamp(param(ParamResync).choice(), 0, 4);
            measures_ = index == 4 ? 0 : 1 << index;
        });
    param(ParamWindow, "Use last n values")
        .range(1, 50)
        .step(1)
        .value(30)
        .decimals(0)
        .control(Control::TextBox)
        .visible(false)
        .remote(true)
        .onChange([this] { window_ = std::clamp(param(ParamWindow).integer(), 1, 50); });
    boolParam(ParamRoundTempo, "Round tempo");
}

MIDIToSync::~MIDIToSync()
{
    if (NodletContext* context = getContext()) {
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->removeSource(this);
        context->removePostClockListener(this);
        context->removeNonGuiIdleListener(this);
    }
}

void MIDIToSync::initialize()
{
    SyncInfo& info = getSourceSyncInfo();
    info.timeSigNumerator = numerator_.load();
    info.timeSigDenominator = denominator_.load();
    quarterNotesPerBar_ = info.timeSigNumerator * 4.0 / info.timeSigDenominator;
    if (NodletContext* context = getContext()) {
        context->addPostClockListener(this);
        context->addNonGuiIdleListener(this);
        if (SyncSourceManager* manager = context->getSyncSourceManager())
            manager->addSource(this);
    }
    if (const DSPInfo* dsp = getDSPInfo())
        info.prepare(static_cast<int32_t>(dsp->bufferSize), dsp->sampleRate, getName());
}

int64_t MIDIToSync::resyncClocks() const
{
    const SyncInfo& info = getSourceSyncInfo();
    if (info.timeSigDenominator < 1)
        return 0;
    return int64_t(measures_.load(std::memory_order_relaxed)) * (info.timeSigNumerator * 96 / info.timeSigDenominator);
}

void MIDIToSync::measureClock(uint64_t hostTime)
{
    // Clocks made inside the patch carry no arrival time: they count but
    // measure nothing.
    if (hostTime == 0)
        return;
    // The first clock only starts the measurement; a clock from before the
    // last one (another source, a restarted sender) starts it again.
    if (lastArrival_ == 0 || hostTime < lastArrival_) {
        lastArrival_ = hostTime;
        intervals_ = 0;
        intervalSum_ = 0.0;
        return;
    }
    const double interval = static_cast<double>(hostTime - lastArrival_);
    lastArrival_ = hostTime;
    if (interval > kGapFactor * kClockNsAtOneBPM / estimate_) {
        // A single long interval is a pause and is skipped; a second one in
        // a row is a slower clock, which the estimate jumps to.
        if (gapSeen_)
            estimate_ = std::clamp(kClockNsAtOneBPM / interval, kMinMeasuredTempo, kMaxMeasuredTempo);
        gapSeen_ = !gapSeen_;
        intervals_ = 0;
        intervalSum_ = 0.0;
        return;
    }
    gapSeen_ = false;
    intervalSum_ += interval;
    const int32_t n = window_.load(std::memory_order_relaxed);
    if (intervals_ + 1 < n) {
        ++intervals_;
        return;
    }
    // The window may hold more than n intervals when n was just lowered:
    // the mean is taken over what it holds.
    const double mean = intervalSum_ / (intervals_ + 1);
    if (mean > 0.0)
        estimate_ = std::clamp((3.0 * kClockNsAtOneBPM / mean + estimate_) * 0.25, kMinMeasuredTempo, kMaxMeasuredTempo);
    intervals_ = 0;
    intervalSum_ = 0.0;
}

void MIDIToSync::clockTick(uint64_t stamp, int preClock)
{
    if (preClock || getProcessingMode() != ModeProcess)
        return;
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    SyncInfo& info = getSourceSyncInfo();
    info.changed = 0;
    // Left by the walk for a step of an edit that changes a cable into the
    // module (NodletInstance::endFenceable): its input is the step's, and
    // the clocks that came meanwhile are lost. The transport runs on at the
    // tempo, as between two clocks, so what follows it keeps time with the
    // rest of the patch.
    const bool left = NodletRunState::tickLeft(*this, stamp);
    if (left)
        leftQuarterNotes_ += info.playing ? dsp->bufferDuration * info.tempo / 60.0 : 0.0;
    else
        takeEvents(stamp);
    updateRecord(*dsp, left);
}

void MIDIToSync::catchUpLeftClocks()
{
    // The clocks the left blocks held at the tempo are counted, so the next
    // resynchronisation lands where the sender's bar is; the measurement
    // starts again, the first interval after them spanning the lost ones.
    if (leftQuarterNotes_ == 0.0)
        return;
    clockCount_ += uint64_t(std::llround(leftQuarterNotes_ * 24.0));
    leftQuarterNotes_ = 0.0;
    lastArrival_ = 0;
}

void MIDIToSync::takeEvents(uint64_t stamp)
{
    gatherInputs(stamp, true);
    catchUpLeftClocks();
    SyncInfo& info = getSourceSyncInfo();
    for (const MIDIEvent& e : midiInput(0)) {
        switch (e.status) {
        case 0xF2: {
            const uint32_t v = uint32_t(e.data2) * 128 + e.data1;
            info.ppqPos = v * 0.25;
            info.barStartPos = std::trunc(info.ppqPos / quarterNotesPerBar_) * quarterNotesPerBar_;
            info.changed = 1;
            clockCount_ = uint64_t(v) * 6;
            break;
        }
        case 0xF8:
            measureClock(e.hostTime);
            ++clockCount_;
            break;
        case 0xFA:
            info.changed = 1;
            info.playing = 1;
            info.ppqPos = 0;
            info.barStartPos = 0;
            info.samplePosition = 0;
            clockCount_ = 0;
            lastResyncCount_ = 0;
            break;
        case 0xFB:
            info.changed = 1;
            info.playing = 1;
            break;
        case 0xFC:
            info.changed = 1;
            info.playing = 0;
            break;
        default:
            break;
        }
    }
}

void MIDIToSync::updateRecord(const DSPInfo& dsp, bool left)
{
    SyncInfo& info = getSourceSyncInfo();
    double tempo;
    if (param(ParamOverrideTempo).flag()) {
        tempo = tempoValue_.load(std::memory_order_relaxed);
    } else {
        tempo = estimate_;
        if (param(ParamRoundTempo).flag())
            tempo = std::max(1.0, std::floor(tempo + 0.5));
        shownTempo_.store(tempo, std::memory_order_relaxed);
    }
    info.tempo = tempo;

    if (info.playing) {
        const int64_t every = resyncClocks();
        if (!left && every != 0 && clockCount_ != 0 && clockCount_ % uint64_t(every) == 0 && clockCount_ != lastResyncCount_) {
            info.ppqPos = info.barStartPos = clockCount_ / 24.0;
            info.changed = 1;
            lastResyncCount_ = clockCount_;
        } else {
            info.ppqPos += dsp.bufferDuration * tempo / 60.0;
            info.barStartPos = std::trunc(info.ppqPos / quarterNotesPerBar_) * quarterNotesPerBar_;
        }
        info.samplePosition += dsp.bufferSize;
    } else {
        info.timeSigNumerator = numerator_.load(std::memory_order_relaxed);
        info.timeSigDenominator = denominator_.load(std::memory_order_relaxed);
        quarterNotesPerBar_ = info.timeSigNumerator * 4.0 / info.timeSigDenominator;
    }
    info.loopStart = info.loopEnd = 0;
    info.looping = 0;
    info.reserved72 = 0;
    info.hostTime = static_cast<double>(PHostTimeNanos());
    info.prepare(static_cast<int32_t>(dsp.bufferSize), dsp.sampleRate, getName());
}

void MIDIToSync::onNonGuiIdle()
{
    if (param(ParamOverrideTempo).flag())
        return;
    Parameter* p = getParameter(ParamTempo);
    const double tempo = shownTempo_.load(std::memory_order_relaxed);
    double shown = 0.0;
    if (!p || (p->getValue(shown) && shown == tempo))
        return;
    setParameterDouble(p, tempo);
    fireParameterUpdate(p, false);
}

} // namespace tarvik
