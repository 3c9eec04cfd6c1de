/*
 * Counts processed samples and turns the followed transport's position into bar, beat and tick,
 * then shows both as text. The block thread does the counting and formatting in clockTick; the
 * idle pass picks up the results and updates a parameter only when its value has moved. Just
 * sampleCount_ and musical_ cross between the two: position_ and the signature belong to the tick,
 * the shown values to the idle pass. A settings change has to be bracketed by preDSPInfoChanged
 * and dspInfoChanged so that the tick stays on the right clock.
 */
#include "modules/transport/NodletClock.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/sync/MusicalPosition.h"
#include "util/SyncInfo.h"

#include <cstdio>

namespace tarvik {

NodletClock::NodletClock()
{
    declare(kTypeId, "Clock").flags((DefaultFlags & ~(FlagRandomize | FlagPresets)) | FlagSyncable);
    setInstanceName(getInstanceName());
    textParam(ParamTime, "Time")
        .text("00:00:00")
        .control(Control::LargeLabel)
        .visible(false)
        .remote(true)
        .saveable(false);
    textParam(ParamMusicalTime, "Musical Time")
        .text("00.00.00")
        .control(Control::LargeLabel)
        .visible(false)
        .remote(true)
        .saveable(false);
    boolParam(ParamReset, "Reset clock").control(Control::Button).saveable(false).trigger(true)
        .onChange([this](Parameter* p) {
            // The flag test keeps the button's return to off from resetting the count a second
            // time.
            if (p && param(ParamReset).flag())
                sampleCount_ = 0;
        });
}

NodletClock::~NodletClock()
{
    if (NodletContext* context = getContext())
        context->removeNonGuiIdleListener(this);
    placement_.leave(*this, this);
}

void NodletClock::initialize()
{
    if (NodletContext* context = getContext())
        context->addNonGuiIdleListener(this);
    placement_.join(*this, this);
}

void NodletClock::preDSPInfoChanged()
{
    placement_.beforeChange(*this);
}

void NodletClock::dspInfoChanged()
{
    placement_.afterChange(*this, this);
}

// Divides p by the quarter notes per bar, then scales the remainder to beats and ticks. In 6/8 at
// p = 4.75 a bar is 3 quarters: bar 2 starts at 3, x is 3.5, so beat 4 and tick 0.5 * 60 = 30,
// shown as "2.04.030". Needs p >= 0, which clockTick checks.
void NodletClock::computeMusical(double p)
{
    const double q = static_cast<double>(numerator_) / denominator_ * 4.0;
    const double b = static_cast<double>(static_cast<int64_t>(p / q));
    barStart_ = b * q;
    const double x = numerator_ * (p - barStart_) / q;
    const int32_t k = static_cast<int32_t>(x);
    tick_ = static_cast<int32_t>((x - k) * (480 / denominator_));
    bar_ = static_cast<int32_t>(b) + 1;
    beat_ = k + 1;
    position_ = p;
    Musical shown;
    shown.position = p;
    shown.signatureVersion = signatureVersion_;
    std::snprintf(shown.text, sizeof(shown.text), "%d.%02d.%03d", bar_, beat_, tick_);
    musical_.store(shown);
}

void NodletClock::clockTick(uint64_t, int)
{
    // Counted before the transport is looked at, so the time runs on even when the early returns
    // below leave the musical position alone.
    if (getDSPInfo())
        sampleCount_.fetch_add(dsp().bufferSize, std::memory_order_relaxed);
    double p = 0.0;
    if (getSyncSource()) {
        const SyncInfo* info = getSyncInfo();
        if (!info)
            return;
        if ((info->timeSigNumerator != numerator_ || info->timeSigDenominator != denominator_) &&
            MusicalPosition::isValidSignature(info->timeSigNumerator, info->timeSigDenominator)) {
            numerator_ = info->timeSigNumerator;
            denominator_ = info->timeSigDenominator;
            ++signatureVersion_;
            // Done here because a negative position returns below, and the old position would
            // otherwise stay in the old signature.
            if (position_ >= 0)
                computeMusical(position_);
        }
        p = info->ppqPos;
        if (p < 0)
            return;
    }
    computeMusical(p);
}

std::string NodletClock::formatTime(int64_t seconds)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%02lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

void NodletClock::onNonGuiIdle()
{
    if (!getDSPInfo() || dsp().sampleRate <= 0)
        return;
    const int64_t seconds = static_cast<int64_t>(
        static_cast<double>(sampleCount_.load(std::memory_order_relaxed)) / dsp().sampleRate);
    // The parameter is touched once per second at most while the clock runs, not on each pass.
    if (seconds != shownSeconds_) {
        if (Parameter* p = getParameter(ParamTime)) {
            setParameterString(p, formatTime(seconds));
            fireParameterUpdate(p, false);
        }
        shownSeconds_ = seconds;
    }
    Musical musical = musical_.load();
    if (musical.position != shownPosition_ || musical.signatureVersion != shownSignatureVersion_) {
        if (Parameter* p = getParameter(ParamMusicalTime)) {
            musical.text[sizeof(musical.text) - 1] = '\0';
            setParameterString(p, musical.text);
            fireParameterUpdate(p, false);
        }
        shownPosition_ = musical.position;
        shownSignatureVersion_ = musical.signatureVersion;
    }
}

} // namespace tarvik
