/*
 * Implements two allpass filters, each with one per-sample filter method shared by process and
 * processSample. The first uses the leading delay_ entries of its buffer as a ring, so a new delay
 * moves the wrap point and the position must be kept below it. The second writes downward through
 * a power-of-two ring. When a delay outgrows that ring, the processing side leaves a size in
 * wanted_, onNonGuiIdle publishes a larger ring, and a later acquire picks it up.
 */
#include "modules/generators/AllpassFilters.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

AllpassFilter::AllpassFilter()
{
    declare(kTypeId, "Allpass Filter").addFlags(FlagStepByStep);
    pins(SignalSample, {"", "delay time (ms) [0, 1000]"}, {""});
    param(Coefficient, "Allpass coefficient").range(0, 1).value(0.5).step(0.01).unit("%").decimals(3);
}

void AllpassFilter::makeBuffer()
{
    samplesPerMs_ = getDSPInfo() ? dsp().samplesPerMs : 44.1;
    const double rate = getDSPInfo() ? dsp().sampleRate : 44100.0;
    // One second of samples, and at least 3 entries, so that the fallback delay of 2 and the cap
    // of length - 1 both fit.
    buffer_.assign(static_cast<size_t>(std::max(rate, 3.0)), 0.0);
    position_ = 0;
    // Forces the next lookAtDelay to work out the length anew, since the old one belongs to the
    // former rate and buffer size.
    delayRecorded_ = false;
}

void AllpassFilter::initialize()
{
    makeBuffer();
}

void AllpassFilter::dspInfoChanged()
{
    makeBuffer();
}

void AllpassFilter::start()
{
    std::fill(buffer_.begin(), buffer_.end(), 0.0);
}

void AllpassFilter::lookAtDelay(Sample ms)
{
    if (delayRecorded_ && static_cast<double>(ms) == lastDelayInput_)
        return;
    const int32_t length = bufferLength();
    // In double first: NaN and values past the buffer never reach an int.
    const double samples = std::trunc(static_cast<double>(ms) * samplesPerMs_);
    // Written as a negation so that NaN takes this branch too. At 48 samples per ms, 10 ms gives
    // 480, 0.01 ms truncates to 0 and becomes 2, and 1000 ms meets the length of 48000 and becomes
    // 47999.
    if (!(samples > 0.0))
        delay_ = 2;
    else if (samples >= length)
        delay_ = length - 1;
    else
        delay_ = static_cast<int32_t>(samples);
    if (position_ >= delay_)
        position_ = 0;
    lastDelayInput_ = ms;
    delayRecorded_ = true;
}

Sample AllpassFilter::filter(Sample x, double g)
{
    if (position_ >= delay_)
        position_ = 0;
    // This slot was last written delay_ samples ago. With g = 0.5 and a cleared buffer, a single 1
    // gives -1 at once, 1 after one delay and 0.5 after two.
    const double d = buffer_[static_cast<size_t>(position_)];
    buffer_[static_cast<size_t>(position_)] = g * d + x;
    ++position_;
    return static_cast<Sample>(d - x);
}

void AllpassFilter::process()
{
    const uint32_t n = blockSize();
    const double g = param(Coefficient).value();
    const Sample* x = in(Input);
    const Sample* ms = in(DelayTime);
    Sample* y = out(Output);
    if (buffer_.empty()) {
        std::fill(y, y + n, Sample(0));
        return;
    }
    // Blocks shorter than 8 read the delay once, at their first sample. An empty block makes group
    // 0, but the loop then never reaches the modulo.
    const uint32_t group = n > 7 ? 8 : n;
    for (uint32_t k = 0; k < n; ++k) {
        if (k % group == 0)
            lookAtDelay(ms[k]);
        y[k] = filter(x[k], g);
    }
}

void AllpassFilter::processSample()
{
    if (buffer_.empty()) {
        stepOut(Output) = 0;
        return;
    }
    lookAtDelay(stepIn(DelayTime));
    stepOut(Output) = filter(stepIn(Input), param(Coefficient).value());
}

// Allpass Filter 2

AllpassFilter2::Line::Line(uint32_t lineSize)
    : samples(new double[lineSize]()), writePosition(lineSize - 1), mask(lineSize - 1), size(lineSize)
{
}

AllpassFilter2::AllpassFilter2()
{
    declare(kTypeId, "Allpass Filter 2").addFlags(FlagStepByStep);
    pins(SignalSample, {"", "Delay Length (in samples) [0, 65535]"}, {""});
}

// Takes the listener off the context, which would otherwise be left with a pointer to a destroyed
// object.
AllpassFilter2::~AllpassFilter2()
{
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

// Reached from both initialize and start, because stop drops the ring. A ring that had grown
// therefore begins again at kInitialSize.
void AllpassFilter2::ensureLine()
{
    if (!line_.current()) {
        line_.publish(std::make_unique<Line>(kInitialSize));
        line_.settle();
        offeredSize_ = kInitialSize;
        wanted_.store(0, std::memory_order_relaxed);
    }
}

void AllpassFilter2::initialize()
{
    ensureLine();
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void AllpassFilter2::start()
{
    ensureLine();
    previousOutput_ = 0.0;
    previousInterpolated_ = 0.0;
}

void AllpassFilter2::stop()
{
    DeclaredNodlet::stop();
    line_.publish(nullptr);
    line_.settle();
    offeredSize_ = 0;
    wanted_.store(0, std::memory_order_relaxed);
}

void AllpassFilter2::onNonGuiIdle()
{
    line_.collect();
    // Taking the request and clearing it is one atomic step. Processing may repeat it until it has
    // the new ring, and the comparison with offeredSize_ keeps the same size from being built
    // twice.
    const uint32_t wanted = wanted_.exchange(0, std::memory_order_acq_rel);
    if (offeredSize_ == 0 || wanted <= offeredSize_)
        return;
    const uint32_t size = std::min(wanted, kMaxLine);
    line_.publish(std::make_unique<Line>(size));
    offeredSize_ = size;
}

Sample AllpassFilter2::filter(Line& line, Sample x, Sample delay)
{
    // std::clamp would let a NaN through, and converting that to an integer is undefined.
    const double L = std::isnan(static_cast<double>(delay)) ? 1.0 : static_cast<double>(delay);
    const double e = std::clamp(L, 1.0, static_cast<double>(kMaxLine));
    uint32_t f = static_cast<uint32_t>(e);
    double frac = e - f;
    // The spline reads up to f + 2 slots past the write position. In a ring of 131072 a delay of
    // 131070 is too long: 262144 is requested and 131069 is read meanwhile.
    if (f + 2 >= line.size) {
        // Ask the idle pass for the next power of two above f + 2 and read
        // the longest delay this ring holds meanwhile.
        uint32_t size = line.size;
        while (size <= f + 2 && size < kMaxLine)
            size <<= 1;
        if (size > line.size && size > wanted_.load(std::memory_order_relaxed))
            wanted_.store(size, std::memory_order_relaxed);
        f = line.size - 3;
        frac = 0.0;
    }
    const uint32_t m = line.mask;
    double* s = line.samples.get();
    // Writing runs downward, so the slot f above the write position holds the input of f samples
    // ago. The new sample must be stored before the reads, since at f = 1 it is p0.
    const uint32_t r = (line.writePosition + f) & m;
    s[line.writePosition] = x;
    line.writePosition = (line.writePosition - 1) & m;
    const double p0 = s[(r - 1) & m], p1 = s[r], p2 = s[(r + 1) & m], p3 = s[(r + 2) & m];
    // A frac of 0 gives p1 exactly, and towards 1 the result approaches p2, the sample one older.
    const double u = p1 + frac * (0.5 * (p2 - p0) +
                                  frac * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3 +
                                          frac * (1.5 * (p1 - p2) + 0.5 * (p3 - p0))));
    // Uses the delay as given, before clamping; an infinite one would give NaN here. A delay of
    // 3.25 makes t = 1.25 and a about -0.111. Negative delays can bring t below 0.5, and the step
    // up by 1 keeps t in [0.5, 2) and a within a third of zero.
    double q = std::isfinite(L) ? L - std::trunc(L) : 0.0;
    double t = q + 1.0;
    if (t < 0.5)
        t = q + 2.0;
    const double a = (1.0 - t) / (1.0 + t);
    const double y = a * u + previousInterpolated_ - a * previousOutput_;
    previousInterpolated_ = u;
    previousOutput_ = y;
    return static_cast<Sample>(y);
}

void AllpassFilter2::process()
{
    const uint32_t n = blockSize();
    Sample* y = out(Output);
    // Taken once for the whole block, so the ring cannot change between two samples of it.
    Line* line = line_.acquire();
    if (!line) {
        std::fill(y, y + n, Sample(0));
        return;
    }
    const Sample* x = in(Input);
    const Sample* d = in(DelayLength);
    for (uint32_t k = 0; k < n; ++k)
        y[k] = filter(*line, x[k], d[k]);
}

void AllpassFilter2::processSample()
{
    Line* line = line_.acquire();
    stepOut(Output) = line ? filter(*line, stepIn(Input), stepIn(DelayLength)) : Sample(0);
}

} // namespace tarvik
