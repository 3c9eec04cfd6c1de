/*
 * Carries transport values both ways between a sync source's record and a plug-in format. forBlock
 * copies a record into a fresh HostTransport, from which samplesToNextBeat derives a distance, and
 * fromPlugin turns a plug-in's report into a complete record. Nothing is remembered between calls,
 * so the caller passes in the last tempo it saw.
 */
#include "hosts/common/HostTransport.h"

#include "util/SyncInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvik {

HostTransport HostTransport::forBlock(const SyncInfo* source, double sampleRate, double hostTimeNanos,
                                      double lastTempo, double standingPosition)
{
    HostTransport t;
    t.sampleRate = sampleRate;
    t.hostTimeNanos = hostTimeNanos;
    t.samplePosition = standingPosition;
    if (!source)
        return t;
    t.hasSource = true;
    t.samplePosition = source->samplePosition;
    t.sampleRate = source->sampleRate;
    t.hostTimeNanos = source->hostTime;
    t.ppqPosition = source->ppqPos;
    t.tempo = source->tempo;
    t.barStart = source->barStartPos;
    t.loopStart = source->loopStart;
    t.loopEnd = source->loopEnd;
    t.numerator = source->timeSigNumerator;
    t.denominator = source->timeSigDenominator;
    t.samplesToNextClock = source->samplesToNextBar;
    t.playing = source->playing != 0;
    t.looping = source->looping != 0;
    // The tempo is compared exactly, so even a tiny move counts as a change when the source did
    // not flag one.
    t.changed = source->changed != 0 || source->tempo != lastTempo;
    return t;
}

int64_t HostTransport::whole(double value)
{
    // Converting a NaN or an out-of-range double to an integer is undefined, so these cases are
    // settled before the cast.
    if (!std::isfinite(value))
        return 0;
    // 2^63, the first double past the range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return INT64_MAX;
    // -2^63 itself fits the type and goes on to the cast.
    if (value < -kLimit)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

double HostTransport::samplesToNextBeat(double rate) const
{
    double bar = denominator != 0 ? numerator * 4.0 / denominator : 0.0;
    // A zero denominator, or a signature such as 0/4, gives no usable bar length and counts as
    // four quarter notes.
    if (!(bar > 0.0))
        bar = 4.0;
    // In 7/8 the bar lasts 3.5 quarters: from 3.25 in a bar starting at 0 the target is 3.5, not
    // 4. At 120 bpm and 48,000 Hz that is 0.25 * 48000 / 2 = 6000 samples. On a whole quarter the
    // distance is 0.
    const double next = std::min(std::ceil(ppqPosition), barStart + bar);
    const double samples = tempo > 0.0 ? (next - ppqPosition) * rate / (tempo / 60.0) : 0.0;
    return samples > 0.0 ? samples : 0.0;
}

void HostTransport::fromPlugin(const PluginReport& r, SyncInfo& out)
{
    out.init();
    out.samplePosition = r.samplePosition;
    out.sampleRate = r.sampleRate;
    // Without its valid flag, the host time keeps what init set; the loop and clock fields below
    // work the same way.
    if (r.hostTimeValid)
        out.hostTime = r.hostTimeNanos;
    out.ppqPos = r.ppqValid ? r.ppqPosition : 0.0;
    out.tempo = r.tempoValid ? r.tempo : 120.0;
    if (r.loopValid) {
        out.loopStart = r.loopStart;
        out.loopEnd = r.loopEnd;
    }
    out.timeSigNumerator = r.signatureValid ? r.numerator : 4;
    out.timeSigDenominator = r.signatureValid ? r.denominator : 4;
    if (r.clockValid)
        out.samplesToNextBar = r.samplesToNextClock;
    const double perBar =
        out.timeSigDenominator != 0 ? out.timeSigNumerator * 4.0 / out.timeSigDenominator : 4.0;
    // Needs the position and signature settled above. In 3/4 a bar is 3 quarters, so position 9.5
    // lies past the first bar and gives trunc(3.17) * 3 = 9.
    if (r.barsValid && out.ppqPos >= 0.0 && out.ppqPos <= perBar)
        out.barStartPos = r.barStart;
    else if (perBar > 0.0 && std::isfinite(out.ppqPos))
        out.barStartPos = std::trunc(out.ppqPos / perBar) * perBar;
    else
        out.barStartPos = 0.0;
    out.playing = r.playing ? 1 : 0;
    out.looping = r.looping ? 1 : 0;
    out.changed = r.changed ? 1 : 0;
}

} // namespace tarvik
