/*
 * Produces random values that are held, glided between or drawn afresh for each sample, scaled by
 * an amplitude signal. Both processing methods first test whether the frequency calls for noise
 * and otherwise go through one routine that counts out the hold length. Stopping resets the run
 * state.
 */
#include "modules/generators/NodletRandom.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/common/RealtimeRandom.h"

#include <cmath>
#include <limits>

namespace tarvik {

NodletRandom::NodletRandom()
{
    declare(kTypeId, "Random").addFlags(FlagStepByStep);
    pins(SignalSample, {"Frequency Input (Hz)", "Amplitude Input [0, 1]"}, {""});
    boolParam(Interpolate, "Interpolate between values");
}

void NodletRandom::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Frequency].name = AudioModuleText::withRange("Frequency Input (Hz)", dsp().sampleRate);
}

void NodletRandom::resetState()
{
    current_ = 0.0;
    target_ = 0.0;
    counter_ = 1;
    holdLength_ = 0;
    slope_ = 0.0;
    // No magnitude equals -1, so the first usable frequency after a reset computes its hold
    // length.
    rememberedFrequency_ = -1.0;
}

void NodletRandom::stop()
{
    DeclaredNodlet::stop();
    resetState();
}

bool NodletRandom::noiseAt(double f) const
{
    return f == 0.0 || std::isnan(f) || std::fabs(f) >= dsp().sampleRate;
}

double NodletRandom::next(double f, bool interpolate)
{
    const double magnitude = std::fabs(f);
    // 0 and NaN leave the hold length alone; a rate so low that its length
    // passes the counter's range holds for the longest length there is.
    if (magnitude > 0.0 && magnitude != rememberedFrequency_) {
        // One below the integer maximum, so the counter can step one past the hold length without
        // overflowing.
        constexpr double kLongest = std::numeric_limits<int32_t>::max() - 1;
        // At a sample rate of 44100, a frequency of 440 gives 100.2, cut to 100 samples.
        const double length = std::trunc(dsp().sampleRate / magnitude);
        holdLength_ = static_cast<int32_t>(length < kLongest ? length : kLongest);
        rememberedFrequency_ = magnitude;
    }
    if (!interpolate) {
        // With a length of 4 the counter passes 4 after four samples and a new value is drawn.
        // After a reset the first hold outputs 0.
        if (counter_ > holdLength_) {
            current_ = RealtimeRandom::bipolar();
            counter_ = 1;
        }
        ++counter_;
        return current_;
    }
    if (counter_ > holdLength_) {
        current_ = target_;
        target_ = RealtimeRandom::bipolar();
        // At a steady length of 4 the counter stands at 5 here, so the samples lie at 1/5 to 4/5
        // of the way. It is at least 1, so the division is sound.
        slope_ = (target_ - current_) / counter_;
        counter_ = 1;
    }
    return current_ + slope_ * counter_++;
}

void NodletRandom::process()
{
    const uint32_t n = blockSize();
    const Sample* f = in(Frequency);
    const Sample* a = in(Amplitude);
    Sample* y = out(Output);
    // The first sample's frequency decides between noise and held values for the whole block.
    if (noiseAt(f[0])) {
        for (uint32_t i = 0; i < n; ++i)
            y[i] = static_cast<Sample>(RealtimeRandom::bipolar() * a[i]);
        return;
    }
    const bool interpolate = param(Interpolate).flag();
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(next(f[i], interpolate) * a[i]);
}

void NodletRandom::processSample()
{
    const double f = stepIn(Frequency);
    const double a = stepIn(Amplitude);
    const double value = noiseAt(f) ? RealtimeRandom::bipolar() : next(f, param(Interpolate).flag());
    stepOut(Output) = static_cast<Sample>(value * a);
}

} // namespace tarvik
