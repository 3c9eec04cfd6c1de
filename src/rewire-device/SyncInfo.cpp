/*
 * Validates a transport record and derives the per-block values from it: bar length, quarter notes
 * covered, frames to the next bar, and whether a bar or loop edge falls into the block. prepare
 * drives this, running check on a playing record first and computing the rest when it passes. The
 * distance helpers are shared with the two free functions, so a record and a direct query follow
 * the same arithmetic.
 */
#include "rewire-device/SyncInfo.h"

#include "util/Log.h"

#include <cmath>
#include <cstring>

namespace tarvik {
inline namespace rwdev {

namespace {

// Truncated toward zero into 32 bits; what has no such value (a stopped
// transport's tempo 0 gives infinities) becomes 0 or the nearest bound.
int32_t truncated32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int32_t(v);
}

// 6/8 gives 3 quarter notes. A zero denominator or a result that is not positive falls back to 4,
// so distanceToBar has a usable divisor.
double barLength(double numerator, double denominator)
{
    const double q = numerator * 4.0 / denominator;
    return std::isfinite(q) && q > 0.0 ? q : 4.0;
}

// Quarter notes from position to the next bar line, in 0..q (a whole bar
// stays a bar); folded by a remainder rather than bar by bar.
double distanceToBar(double position, double barStart, double q)
{
    if (position == barStart)
        return 0.0;
    double d = barStart + q - position;
    if (!std::isfinite(d))
        return 0.0;
    // Position 1 with bar start 8 and q 4 gives 11, folded to 3. Position 13 with bar start 4
    // gives -5, folded to -1 and lifted to 3.
    if (d > q) {
        d = std::fmod(d, q);
        if (d == 0.0)
            d = q;
    } else if (d < 0.0) {
        d = std::fmod(d, q);
        if (d < 0.0)
            d += q;
    }
    return d;
}

int32_t framesFor(double quarterNotes, double tempo, double sampleRate)
{
    const double beatsPerSecond = tempo / 60.0;
    // The negated comparison refuses NaN as well. 3 quarter notes at 120 bpm and 48000 Hz give
    // 72000 frames.
    if (!(beatsPerSecond > 0.0) || !std::isfinite(beatsPerSecond))
        return 0;
    const int32_t frames = truncated32(quarterNotes * sampleRate / beatsPerSecond);
    return frames < 0 ? 0 : frames;
}

} // namespace

void SyncInfo::init()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    tempo = 120.0;
    timeSigNumerator = 4;
    timeSigDenominator = 4;
    samplesToNextBar = 9999999;
    ppqPerBar = 4.0;
    // Negative stands for not logged yet; log then prints a distance of 0.
    lastLoggedPpq = -1.0;
}

// The first failure returns, so the order of the tests decides the code. A loop that does not fit
// the position is no failure: looping is switched off and the record stays usable.
int32_t SyncInfo::check()
{
    if (!(sampleRate > 0.0))
        return BadSampleRate;
    if (!(tempo > 0.0))
        return BadTempo;
    if (timeSigNumerator <= 0)
        return BadNumerator;
    if (timeSigDenominator <= 0)
        return BadDenominator;
    if (barStartPpq > ppqPosition)
        return BarStartAfterPosition;
    if (ppqPosition > barStartPpq + ppqPerBar)
        return PositionBeyondBar;
    if (isLooping && loopEndPpq < 0.0)
        return BadLoopEnd;
    if (isLooping && loopStartPpq < 0.0)
        return BadLoopStart;
    if (isLooping
        && (loopStartPpq > loopEndPpq || ppqPosition > loopEndPpq || loopStartPpq > ppqPosition + blockPpq))
        isLooping = 0;
    return Ok;
}

int32_t SyncInfo::valid()
{
    return isPlaying ? check() : Ok;
}

void SyncInfo::log(int32_t code, const char* ownerName)
{
    const char* owner = ownerName ? ownerName : "";
    const double since = lastLoggedPpq < 0.0 ? 0.0 : ppqPosition - lastLoggedPpq;
    const char* format = "%s SyncInfo code:%d sp:%.0f sr:%.0f ppq:%.5f bpm:%.5f bar:%.5f ls:%.5f le:%.5f "
                         "play:%d loop:%d diff:%d sl:%d L:%.5f D:%.5f";
    if (code != Ok)
        Log::error(format, owner, code, samplePosition, sampleRate, ppqPosition, tempo, barStartPpq, loopStartPpq,
                   loopEndPpq, isPlaying, isLooping, transportChanged, blockFrames, blockPpq, since);
    else
        Log::info(format, owner, code, samplePosition, sampleRate, ppqPosition, tempo, barStartPpq, loopStartPpq,
                  loopEndPpq, isPlaying, isLooping, transportChanged, blockFrames, blockPpq, since);
    lastLoggedPpq = ppqPosition;
}

int32_t SyncInfo::prepare(int32_t frames, double rate, const char* ownerName)
{
    // check compares the position with this bar length, so it has to be set first.
    ppqPerBar = timeSigDenominator >= 1 ? timeSigNumerator * 4.0 / timeSigDenominator : 4.0;
    blockFrames = uint16_t(frames);
    sampleRate = rate;
    if (isPlaying) {
        if (const int32_t code = check(); code != Ok) {
            if (ownerName)
                log(code, ownerName);
            // Comes after log, which prints the failing values that this wipes. The rate and frame
            // count set above are wiped too.
            init();
            return code;
        }
    }
    const double q = barLength(timeSigNumerator, timeSigDenominator);
    samplesToNextBar = framesFor(distanceToBar(ppqPosition, barStartPpq, q), tempo, sampleRate);
    const double perFrame = sampleRate > 0.0 ? (tempo / 60.0) / sampleRate : 0.0;
    blockPpq = std::isfinite(perFrame) ? perFrame * frames : 0.0;
    // A block that ends exactly on the bar line does not count; the next one, starting there,
    // meets the equality test instead. The loop test below works the same way.
    barInBlock = ppqPosition == barStartPpq || ppqPosition + blockPpq > barStartPpq + ppqPerBar;
    loopInBlock = isLooping && (ppqPosition == loopStartPpq || ppqPosition + blockPpq > loopEndPpq);
    return Ok;
}

int32_t samplesToNextBar(double tempo, double position, double barStart, double numerator, double denominator,
                         double sampleRate)
{
    return framesFor(distanceToBar(position, barStart, barLength(numerator, denominator)), tempo, sampleRate);
}

int32_t samplesToNextBeat(double tempo, double position, double barStart, double numerator, double denominator,
                          double sampleRate)
{
    // The bar end wins when it comes before the next whole quarter: in 7/8 from 0 the bar ends at
    // 3.5, so position 3.25 is 0.25 away, not 0.75. A whole position gives 0.
    const double next = std::fmin(barStart + barLength(numerator, denominator), std::ceil(position));
    return framesFor(next - position, tempo, sampleRate);
}

} // namespace rwdev
} // namespace tarvik
