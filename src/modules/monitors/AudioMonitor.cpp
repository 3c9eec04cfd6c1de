/*
 * Pulls one signal after each block, tracks its running limits and writes a text log that an idle
 * pass shows. clockTick fills log_ line by line and dspInfoChanged starts it afresh through reset.
 * owner_ decides who may touch the log: clockTick claims it from Free and leaves it Free or
 * Published, and onNonGuiIdle publishes and returns it to Free. The limits stay outside this
 * hand-over as atomics, so they go on updating while the log is frozen or waiting to be shown.
 */
#include "modules/monitors/AudioMonitor.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace tarvik {

namespace {
// The starting limits are inverted, largest value for the minimum and lowest for the maximum, so
// the first sample replaces both. minMaxLine also reads them as the mark for no sample yet.
constexpr Sample kNoMinimum = std::numeric_limits<Sample>::max();
constexpr Sample kNoMaximum = std::numeric_limits<Sample>::lowest();
// 4096/44100: 8 blocks of 512 at 44.1 kHz.
constexpr double kLogSeconds = 0.09287981859410431;
} // namespace

AudioMonitor::AudioMonitor() : sink_(*this, *this), minimum_(kNoMinimum), maximum_(kNoMaximum)
{
    declare(kTypeId, "Audio Monitor").removeFlags(FlagRandomize | FlagPresets);
    pins(SignalSample, 1, 0);
    boolParam(Freeze, "Freeze").control(Control::Checkbox).saveable(false);
    textParam(Activity, "Audio Activity").text(kHeader).control(Control::TextArea).visible(false).remote(true)
        .saveable(false);
    boolParam(ResetMinMax, "Reset min/max").control(Control::Button).saveable(false)
        .onChange([this](Parameter* p) {
            bool on = false;
            // Acts on the switch to on alone. publish later sets the parameter back to off, and
            // that change must not start another reset.
            if (p && p->getValue(on) && on) {
                minimum_.store(kNoMinimum, std::memory_order_relaxed);
                maximum_.store(kNoMaximum, std::memory_order_relaxed);
                resetRequested_.store(true, std::memory_order_relaxed);
            }
        });
}

AudioMonitor::~AudioMonitor()
{
    sink_.detach();
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

void AudioMonitor::initialize()
{
    reset();
    sink_.attach();
    // The flag keeps a repeated initialize from adding the listener twice and tells the destructor
    // whether there is one to remove.
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void AudioMonitor::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void AudioMonitor::dspInfoChanged()
{
    reset();
    sink_.afterSettingsChange();
}

void AudioMonitor::reset()
{
    const DSPInfo* dsp = getDSPInfo();
    // Whole blocks, rounded down: at 48 kHz with blocks of 512, 48000 * 0.0929 / 512 is about 8.7,
    // so 8. Blocks longer than the period give 0, which logs on every tick.
    logPeriod_ = dsp ? static_cast<int32_t>(dsp->sampleRate * kLogSeconds / dsp->bufferSize) : 0;
    minimum_.store(kNoMinimum, std::memory_order_relaxed);
    maximum_.store(kNoMaximum, std::memory_order_relaxed);
    logLength_ = 0;
    log_[0] = 0;
    lineCount_ = 0;
    blockCount_ = 0;
    // The release makes the emptied log visible to whoever claims the word next with acquire. A
    // full page still waiting to be shown is dropped.
    owner_.store(Free, std::memory_order_release);
}

void AudioMonitor::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    if (getProcessingMode() != ModeProcess || connections(Input) == 0)
        return;
    ++blockCount_;
    gatherInputs(stamp, true);
    const uint32_t n = blockSize();
    const Sample* x = in(Input);
    const Sample first = x[0];
    // The count restarts here, before the freeze and ownership checks, so a line that falls due
    // while the log is unavailable is skipped, not written late.
    const bool logNow = blockCount_ >= logPeriod_;
    if (logNow)
        blockCount_ = 0;

    // The limits: a NaN sample takes their place, as the comparisons say.
    Sample lo = minimum_.load(std::memory_order_relaxed);
    Sample hi = maximum_.load(std::memory_order_relaxed);
    for (uint32_t k = 0; k < n; ++k) {
        // The negated form is true for a NaN, where x[k] > hi would be false. With hi at 0.5, a
        // NaN is stored; a following 0.1 then replaces it, since a comparison with NaN fails
        // again.
        if (!(hi >= x[k]))
            hi = x[k];
        if (!(x[k] >= lo))
            lo = x[k];
    }
    minimum_.store(lo, std::memory_order_relaxed);
    maximum_.store(hi, std::memory_order_relaxed);

    if (param(Freeze).flag())
        return;
    int expected = Free;
    if (!owner_.compare_exchange_strong(expected, Writing, std::memory_order_acquire))
        return;  // published and not yet shown, or taken by a reset
    // A full page stays in log_ until the idle pass has shown it and freed the word; the next
    // claim then starts a new page.
    if (lineCount_ >= kLinesPerPublication) {
        lineCount_ = 0;
        logLength_ = 0;
        log_[0] = 0;
    }
    int next = Free;
    if (logNow) {
        const int written = std::snprintf(log_ + logLength_, sizeof log_ - logLength_, "0x%llx %+9f\n",
                                          static_cast<unsigned long long>(stamp), static_cast<double>(first));
        // snprintf returns the length the whole line needs, even if it was cut. The clamp to 2047
        // keeps logLength_ inside the buffer, on the terminating zero.
        if (written > 0)
            logLength_ = std::min(sizeof log_ - 1, logLength_ + static_cast<size_t>(written));
        if (++lineCount_ >= kLinesPerPublication)
            next = Published;
    }
    owner_.store(next, std::memory_order_release);
}

std::string AudioMonitor::minMaxLine() const
{
    char minText[64];
    char maxText[64];
    const Sample lo = minimum_.load(std::memory_order_relaxed);
    const Sample hi = maximum_.load(std::memory_order_relaxed);
    // An exact comparison works because the mark is stored and loaded unchanged. The padding
    // brings the text close to the width of a number such as +0.500000.
    if (lo == kNoMinimum)
        std::snprintf(minText, sizeof minText, "Min: +oo      ");
    else
        std::snprintf(minText, sizeof minText, "Min: %+9f", static_cast<double>(lo));
    if (hi == kNoMaximum)
        std::snprintf(maxText, sizeof maxText, "Max: -oo      ");
    else
        std::snprintf(maxText, sizeof maxText, "Max: %+9f", static_cast<double>(hi));
    char line[sizeof minText + sizeof maxText + 2];
    std::snprintf(line, sizeof line, "%s %s\n", minText, maxText);
    return line;
}

void AudioMonitor::publish()
{
    // Called just while owner_ is Published, which keeps clockTick out of log_ and logLength_ as
    // they are read.
    Parameter* activity = const_cast<Parameter*>(param(Activity).parameter());
    setParameterString(activity, minMaxLine() + kHeader + std::string(log_, logLength_));
    fireParameterUpdate(activity, true);
    setParameterBool(const_cast<Parameter*>(param(ResetMinMax).parameter()), false);
}

void AudioMonitor::onNonGuiIdle()
{
    if (owner_.load(std::memory_order_acquire) == Published) {
        // publish formats the current limits anyway, so a full page also answers a pending reset.
        // Clearing the request first lets one that arrives during publish survive to the next
        // pass.
        resetRequested_.store(false, std::memory_order_relaxed);
        publish();
        owner_.store(Free, std::memory_order_release);
        return;
    }
    // A reset shows at once what the log holds, once the writer is not in it.
    if (!resetRequested_.load(std::memory_order_relaxed))
        return;
    int expected = Free;
    // Goes straight from Free to Published, so the writer's own claim fails while the text is
    // read. If the writer holds the log, the request stays set and a later pass tries again.
    if (!owner_.compare_exchange_strong(expected, Published, std::memory_order_acquire))
        return;
    resetRequested_.store(false, std::memory_order_relaxed);
    publish();
    // lineCount_ is untouched, so a page shown early with 4 lines goes on with its fifth.
    owner_.store(Free, std::memory_order_release);
}

} // namespace tarvik
