/*
 * Reduces each block to five figures and passes them from the processing side to the parameters.
 * process does this in the passthrough form and clockTick in the plain one; both end in store,
 * which fills latest_ and then raises fresh_. onNonGuiIdle takes that flag and announces the
 * figures that differ from those last sent. sent_ and sentOnce_ belong to the idle pass, so start
 * asks for a renewed announcement through forget_ and leaves them alone.
 */
#include "modules/monitors/AudioStats.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "modules/monitors/MonitorInput.h"

#include <cmath>

namespace tarvik {

AudioStats::AudioStats(bool passthrough) : passthrough_(passthrough), sink_(*this, *this)
{
    declare(typeIdFor(kTypeIds, passthrough), "Audio Stats").removeFlags(FlagRandomize | FlagPresets);
    if (passthrough)
        pins(SignalSample, {""},
             {"Passthrough Audio", "First sample of buffer", "Last sample of buffer", "Minimum sample of buffer",
              "Maximum sample of buffer", "Average sample of buffer"});
    else
        pins(SignalSample, 1, 0);
    // The order must match the Param enum and the array that statistics returns, since a single
    // index i runs through all of them. The output pins follow the same order, shifted by one for
    // the passthrough signal.
    const char* names[kCount] = {"First sample", "Last sample", "Minimum sample", "Maximum sample",
                                 "Average sample"};
    for (int i = 0; i < kCount; ++i)
        param(i, names[i]).range(-1e10, 1e10).value(0).step(0.01).decimals(3).control(Control::Label)
            .visible(false).remote(true).saveable(false);
    for (auto& v : latest_)
        v.store(0, std::memory_order_relaxed);
}

AudioStats::~AudioStats()
{
    if (!passthrough_)
        sink_.detach();
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

void AudioStats::initialize()
{
    if (!passthrough_)
        sink_.attach();
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void AudioStats::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void AudioStats::dspInfoChanged()
{
    if (!passthrough_)
        sink_.afterSettingsChange();
}

void AudioStats::start()
{
    forget_.store(true, std::memory_order_relaxed);
}

std::array<Sample, AudioStats::kCount> AudioStats::statistics(const Sample* x, uint32_t n, double inverseN)
{
    // Needs n of at least 1, as x[0] and x[n - 1] are read unconditionally. For 0.5, -0.25, 1,
    // 0.75 with inverseN 0.25 the result is 0.5, 0.75, -0.25, 1 and 0.5. A NaN after the first
    // sample fails both comparisons and leaves the limits alone, but makes the average NaN.
    Sample lo = x[0];
    Sample hi = x[0];
    Sample sum = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (x[k] < lo)
            lo = x[k];
        if (x[k] > hi)
            hi = x[k];
        sum += x[k];
    }
    return {x[0], x[n - 1], lo, hi, static_cast<Sample>(sum * inverseN)};
}

void AudioStats::store(const std::array<Sample, kCount>& values)
{
    for (int i = 0; i < kCount; ++i)
        latest_[i].store(values[i], std::memory_order_relaxed);
    // Raised after the values, with release, so a pass that sees the flag also sees them. A pass
    // that reads during the loop may mix two blocks; the flag raised here then brings the next
    // pass back.
    fresh_.store(true, std::memory_order_release);
}

void AudioStats::process()
{
    if (!passthrough_)
        return;
    const uint32_t n = blockSize();
    const Sample* x = in(Input);
    const auto values = statistics(x, n, getDSPInfo()->invBufferSize);
    Sample* through = out(Passthrough);
    for (uint32_t k = 0; k < n; ++k)
        through[k] = x[k];
    for (int i = 0; i < kCount; ++i) {
        Sample* o = out(FirstOut + i);
        for (uint32_t k = 0; k < n; ++k)
            o[k] = values[i];
    }
    store(values);
}

void AudioStats::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    // Fenced while a step of an edit changes it beside the blocks: the tick
    // leaves it, and the figures last taken stand until the step ends.
    if (NodletRunState::fencedNow(*this) || !pullMonitoredInput(*this, stamp))
        return;
    store(statistics(in(Input), blockSize(), getDSPInfo()->invBufferSize));
}

void AudioStats::onNonGuiIdle()
{
    // Taken before the check for new figures, so a start is noted even when no block has run
    // since; the next figures then all count as unsent.
    if (forget_.exchange(false, std::memory_order_relaxed))
        sentOnce_.fill(false);
    // Cleared before the values are read: a block stored during the loop raises it again and is
    // not missed.
    if (!fresh_.exchange(false, std::memory_order_acquire))
        return;
    for (int i = 0; i < kCount; ++i) {
        const Sample v = latest_[i].load(std::memory_order_relaxed);
        // A NaN is not announced, so the parameter keeps the last number sent.
        if (std::isnan(v))
            continue;
        // An unchanged figure is skipped once it has been sent. A first 0 equals the initial sent_
        // value and still goes out, because sentOnce_ is false.
        if (sentOnce_[i] && !(v < sent_[i] || v > sent_[i]))
            continue;
        Parameter* p = const_cast<Parameter*>(param(i).parameter());
        setParameterDouble(p, static_cast<double>(v));
        fireParameterUpdate(p, true);
        sent_[i] = v;
        sentOnce_[i] = true;
    }
}

} // namespace tarvik
