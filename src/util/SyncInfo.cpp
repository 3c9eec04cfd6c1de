#include "util/SyncInfo.h"

#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tarvik {

namespace {

// Quarter notes per bar for the signature, 4.0 when it makes none.
double barLength(int32_t numerator, int32_t denominator)
{
    if (denominator >= 1) {
        double q = 4.0 * numerator / denominator;
        if (q > 0.0)
            return q;
    }
    return 4.0;
}

// Distance in quarter notes from ppq to the next bar line, within [0, q]; a
// position exactly one bar after the bar start gives q. Positions far from
// the bar start (or not finite) must not make us loop forever.
double distanceToBar(double ppq, double barStart, double q)
{
    if (ppq == barStart)
        return 0.0;
    double d = q + (barStart - ppq);
    if (!std::isfinite(d))
        return 0.0;
    if (std::fabs(d) > 64.0 * q) {
        double r = std::fmod(d, q);
        if (r < 0.0)
            r += q;
        return (r == 0.0 && d > 0.0) ? q : r;
    }
    while (d < 0.0)
        d += q;
    while (d > q)
        d -= q;
    return d;
}

// Truncates toward zero; negative or not finite gives 0, too large saturates.
int32_t toSamples(double v)
{
    if (!std::isfinite(v) || v <= 0.0)
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

} // namespace

void SyncInfo::init()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    tempo = 120.0;
    timeSigNumerator = 4;
    timeSigDenominator = 4;
    samplesToNextBar = 9999999;
    quarterNotesPerBar = 4.0;
    lastLoggedPPQ = -1.0;
}

int32_t SyncInfo::check(double rate)
{
    if (!playing)
        return Ok;
    if (!(rate > 0.0))
        return BadSampleRate;
    // A tempo that is not a number is as unusable as 0.
    if (!(tempo > 0.0))
        return BadTempo;
    if (timeSigNumerator < 1)
        return BadNumerator;
    if (timeSigDenominator < 1)
        return BadDenominator;
    double qpb = 4.0 * timeSigNumerator / timeSigDenominator;
    if (barStartPos > ppqPos)
        return BarStartAfterPosition;
    if (ppqPos > barStartPos + qpb)
        return PositionBeyondBar;
    if (looping) {
        if (loopEnd < 0.0)
            return BadLoopEnd;
        if (loopStart < 0.0)
            return BadLoopStart;
        // An inconsistent loop range is no error: the loop is off this block.
        if (loopEnd < loopStart || ppqPos > loopEnd || ppqPos + blockQuarterNotes < loopStart)
            looping = 0;
    }
    return Ok;
}

int32_t SyncInfo::valid()
{
    return check(sampleRate);
}

int32_t SyncInfo::prepare(int32_t frameCount, double rate, const char* ownerName)
{
    quarterNotesPerBar =
        timeSigDenominator >= 1 ? 4.0 * timeSigNumerator / timeSigDenominator : 4.0;
    blockFrames = static_cast<uint16_t>(frameCount);
    sampleRate = rate;

    if (const int32_t code = check(rate); code != Ok) {
        if (ownerName)
            log(code, ownerName);
        init();
        return code;
    }

    double q = barLength(timeSigNumerator, timeSigDenominator);
    double d = distanceToBar(ppqPos, barStartPos, q);
    double qps = tempo * 0.016666666666666666;
    samplesToNextBar = toSamples(d * rate / qps);

    // A stopped record is never refused, so tempo or rate may be 0 here.
    double bqn = qps / rate * frameCount;
    blockQuarterNotes = std::isfinite(bqn) ? bqn : 0.0;

    if (ppqPos == barStartPos)
        crossesBar = 1;
    else
        crossesBar = ppqPos + blockQuarterNotes > barStartPos + quarterNotesPerBar ? 1 : 0;

    if (!looping)
        crossesLoopEnd = 0;
    else
        crossesLoopEnd = (ppqPos == loopStart || ppqPos + blockQuarterNotes > loopEnd) ? 1 : 0;
    return Ok;
}

std::string SyncInfo::logText(int32_t code, const std::string& ownerName) const
{
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  ": %2d ppq:%10g L:%10g D:%12g bar:%6g (%d/%d) bpm:%6g play:%d loop:%d diff:%d"
                  " sr:%g sl:%5d sp:%g ls:%g le:%g",
                  code, ppqPos, blockQuarterNotes, ppqPos - lastLoggedPPQ, barStartPos,
                  timeSigNumerator, timeSigDenominator, tempo, playing ? 1 : 0, looping ? 1 : 0,
                  changed ? 1 : 0, sampleRate, static_cast<int>(blockFrames), samplePosition,
                  loopStart, loopEnd);
    return ownerName + buf;
}

void SyncInfo::log(int32_t code, const std::string& ownerName)
{
    std::string text = logText(code, ownerName);
    lastLoggedPPQ = ppqPos;
    Log::write(code != Ok ? Log::Level::Error : Log::Level::Info, text);
}

int32_t samplesToNextBar(double tempo, double ppq, double barStart, int32_t numerator,
                         int32_t denominator, double sampleRate)
{
    double q = barLength(numerator, denominator);
    double d = distanceToBar(ppq, barStart, q);
    return toSamples(d * sampleRate / (tempo / 60.0));
}

int32_t samplesToNextBeat(double tempo, double ppq, double barStart, int32_t numerator,
                          int32_t denominator, double sampleRate)
{
    double q = barLength(numerator, denominator);
    double t = std::min(barStart + q, std::ceil(ppq));
    return toSamples((t - ppq) * sampleRate / (tempo / 60.0));
}

} // namespace tarvik
