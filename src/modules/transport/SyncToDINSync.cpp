/*
 * Turns the followed source's position into a pulse and a playing gate, block by block. process()
 * works out how many samples half a note period lasts at the current tempo, then walks the
 * half-period edges inside the block and lets run() write the level between them. Phase, level and
 * elapsed samples carry over, so a pulse can span many blocks. Settings come in through atomics,
 * and the lengths that process() calculates or clamps go back to the parameters through
 * onNonGuiIdle().
 */
#include "modules/transport/SyncToDINSync.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "util/ConvertClamped.h"
#include "util/SyncInfo.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// Quarter notes per period of each "Pulse At" choice (4 / denominator).
constexpr double kDINPeriods[] = {4.0,       2.0,        4.0 / 3.0, 1.0,        2.0 / 3.0, 0.5,
                                  1.0 / 3.0, 0.25,       1.0 / 6.0, 0.125,      1.0 / 12.0, 0.0625,
                                  1.0 / 24.0, 0.03125,   1.0 / 48.0, 1.0 / 96.0};

// Whole samples of a count worked out from quarter notes: a count that
// rounding left a hair below a whole number is that number.
double wholeSamples(double count)
{
    // A quotient that should be 12000 may come out as 11999.99999999; plain truncation would then
    // make the pulse one sample short.
    return std::trunc(count + 1e-7);
}

} // namespace

SyncToDINSync::SyncToDINSync()
{
    declare(kTypeId, "Sync To DINSync").flags(DefaultFlags | FlagSyncable);
    setInstanceName(getInstanceName());
    pins(SignalSample, {}, {"Pulse for beat", "Playing gate"});
    param(ParamPulseAt, "Pulse At")
        .choices({"1/1", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32", "1/48", "1/64", "1/96",
                  "1/128", "1/192", "1/384"})
        .value(3);
    param(ParamMaxPulseLength, "Calculated Maximum Pulse Length")
        .range(0.001, 999999)
        .step(1)
        .value(1000)
        .unit("samples")
        .decimals(0)
        .control(Control::Label)
        .visible(false)
        .remote(false)
        .saveable(false);
    boolParam(ParamOverridePulseLength, "Override Pulse Length");
    param(ParamUserPulseLength, "User-set Pulse Length")
        .range(0.001, 999999)
        .step(1)
        .value(1000)
        .unit("samples")
        .decimals(0)
        .control(Control::TextBox);
}

SyncToDINSync::~SyncToDINSync()
{
    if (NodletContext* context = getContext())
        context->removeNonGuiIdleListener(this);
}

void SyncToDINSync::initialize()
{
    if (NodletContext* context = getContext())
        context->addNonGuiIdleListener(this);
    dspInfoChanged();
}

void SyncToDINSync::dspInfoChanged()
{
    // Assumes 120 BPM, two quarter notes per second, until process() puts in the source's tempo. A
    // buffer size of 0 is skipped because it is the divisor.
    if (const DSPInfo* dsp = getDSPInfo(); dsp && dsp->bufferSize > 0)
        quarterNotesPerSample_ = 2.0 * dsp->bufferDuration / dsp->bufferSize;
}

double SyncToDINSync::periodOf(int index)
{
    // An index outside the table gives 0, which parameterChanged() ignores, so the last valid
    // period stays.
    return index >= 0 && index < 16 ? kDINPeriods[index] : 0.0;
}

// The pulse length is taken only while the override is on, and every
// change recomputes the period.
void SyncToDINSync::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    const auto wholeSamples = [this] {
        return saturated<int32_t>(param(ParamUserPulseLength).value(), 0, 999999);
    };
    switch (id) {
    case AllParameters:
    // Switching the override reads the length again, since one edited while the override was off
    // was not taken.
    case ParamOverridePulseLength:
        override_ = param(ParamOverridePulseLength).flag();
        userPulseLength_ = wholeSamples();
        lengthChanged_ = true;
        break;
    case ParamUserPulseLength:
        // Taken only while the override is on.
        if (!override_)
            return;
        userPulseLength_ = wholeSamples();
        lengthChanged_ = true;
        break;
    case ParamPulseAt:
        break;
    default:
        return;
    }
    if (const double period = periodOf(param(ParamPulseAt).choice()); period > 0)
        period_ = period;
}

void SyncToDINSync::fill(uint32_t from, uint32_t to, Sample v)
{
    Sample* y = out(PulseOut);
    for (uint32_t i = from; i < to; ++i)
        y[i] = v;
}

void SyncToDINSync::run(uint32_t from, uint32_t to, int32_t& remaining)
{
    if (from >= to)
        return;
    // At most `remaining` samples keep the level and the rest goes low. With from 0, to 512 and
    // remaining 200, samples 0 to 199 hold the level, 200 to 511 are 0, and remaining ends at 0.
    const uint32_t n = std::min<uint32_t>(to - from, static_cast<uint32_t>(std::max(remaining, 0)));
    fill(from, from + n, currentValue_);
    remaining -= static_cast<int32_t>(n);
    // Once the pulse has finished, elapsed_ stays at 0 until the next edge starts a new count.
    if (!pulseFinished_)
        elapsed_ += static_cast<int32_t>(n);
    if (from + n < to) {
        currentValue_ = 0;
        elapsed_ = 0;
        pulseFinished_ = true;
        fill(from + n, to, 0);
    }
}

void SyncToDINSync::process()
{
    const DSPInfo* dsp = getDSPInfo();
    const uint32_t frames = blockSize();
    const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr;
    // Without a playing source both outputs are low, but phase_ and elapsed_ keep their values for
    // the next playing block.
    if (!dsp || !info || info->playing != 1) {
        fill(0, frames, 0);
        std::fill(out(GateOut), out(GateOut) + frames, Sample(0));
        return;
    }
    const bool overridden = override_.load(std::memory_order_relaxed);
    int32_t user = userPulseLength_.load(std::memory_order_relaxed);
    if (lengthChanged_.exchange(false, std::memory_order_acq_rel) && elapsed_ > user)
        elapsed_ = 0;

    // Quarter notes in this block: 512 samples at 48000 Hz and 120 BPM are 0.02133, so one sample
    // is 1/24000 and a half period of 0.5 lasts 12000 samples.
    const double blockLength = dsp->bufferDuration * info->tempo / 60.0;
    quarterNotesPerSample_ = blockLength / frames;
    const double period = period_.load(std::memory_order_relaxed);
    const double half = period / 2;
    int32_t maxLength = maxPulseLength_.load(std::memory_order_relaxed);
    if (quarterNotesPerSample_ > 0) {
        const double l = wholeSamples(half / quarterNotesPerSample_);
        const int32_t length = l < 2147483647.0 ? static_cast<int32_t>(l) : 2147483647;
        if (length != maxLength) {
            maxLength = length;
            maxPulseLength_.store(length, std::memory_order_relaxed);
            if (elapsed_ > length)
                elapsed_ = 0;
        }
    }
    // The user's pulse may not outlast the half period, or it would run past the next edge. The
    // clamped value replaces the setting and waits in clampedUser_ for the idle pass.
    if (overridden && user > maxLength) {
        user = maxLength;
        userPulseLength_.store(user, std::memory_order_relaxed);
        clampedUser_.store(user, std::memory_order_relaxed);
        if (elapsed_ > maxLength)
            elapsed_ = 0;
    }
    // What is left of the running pulse (or low stretch).
    const auto remainingNow = [&] {
        // phase_ 0 is the high half, and the user's length applies only there. A low half, or the
        // rest after a finished pulse, is measured by the half period.
        const int32_t length = overridden && phase_ == 0 && !pulseFinished_ ? user : maxLength;
        return std::max(0, length - elapsed_);
    };

    const double position = info->ppqPos;
    const double end = position + blockLength;
    uint32_t cursor = 0;
    int32_t remaining = remainingNow();
    // With an infinite end the loop below would not finish, and the half period and sample length
    // are divisors.
    if (half > 0 && quarterNotesPerSample_ > 0 && std::isfinite(end)) {
        // Edges lie on whole multiples of the half period; one exactly at
        // the block's start was handled by the block before.
        double edge = (std::floor(position / half) + 1) * half;
        // An edge exactly at the end is taken here, because the next block searches above its own
        // position. With position 0.49, half 0.5 and 24000 samples per quarter note, the edge at
        // 0.5 falls on sample 240.
        for (; edge <= end; edge += half) {
            const double at = wholeSamples((edge - position) / quarterNotesPerSample_);
            const uint32_t m = static_cast<uint32_t>(std::clamp(at, double(cursor), double(frames)));
            run(cursor, m, remaining);
            phase_ ^= 1;
            currentValue_ = phase_ ? 0 : 1;  // the edge just taken
            elapsed_ = 0;
            pulseFinished_ = false;
            remaining = overridden && !phase_ ? user : maxLength;
            cursor = m;
        }
    }
    run(cursor, frames, remaining);
    std::fill(out(GateOut), out(GateOut) + frames, Sample(1));
}

void SyncToDINSync::onNonGuiIdle()
{
    // shownMax_ starts at -1, which no calculated length equals, so the first pass shows the
    // length too.
    const int32_t length = maxPulseLength_.load(std::memory_order_relaxed);
    if (length != shownMax_.exchange(length, std::memory_order_relaxed)) {
        if (Parameter* p = getParameter(ParamMaxPulseLength)) {
            setParameterDouble(p, length);
            fireParameterUpdate(p, false);
        }
    }
    const int32_t clamped = clampedUser_.exchange(-1, std::memory_order_relaxed);
    if (clamped >= 0)
        if (Parameter* p = getParameter(ParamUserPulseLength))
            setParameterDouble(p, clamped);
}

} // namespace tarvik
