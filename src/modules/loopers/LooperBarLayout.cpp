/*
 * Turns a loop description into audio and silence regions laid end to end on a quarter-note
 * timeline. buildBarLayout leaves the layout empty for loops without length, then chooses between
 * one plain region, one region with a padded tail, and a walk over the bars that pads or cuts
 * them. Regions go in through append, which places them at the running total, so the order of
 * calls is the order in time.
 */
#include "modules/loopers/LooperBarLayout.h"

#include "modules/loopers/FileLoopInfo.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

void BarLayout::append(int32_t kind, double length, double firstFrame, double endFrame)
{
    // The negated test also drops a NaN length.
    if (!(length > 0.0) || regions_.size() >= kCapacity)
        return;
    const double start = totalLength();
    regions_.push_back({start, kind, length, firstFrame, endFrame});
}

double BarLayout::totalLength() const
{
    return regions_.empty() ? 0.0 : regions_.back().start + regions_.back().length;
}

void buildBarLayout(const FileLoopInfo& info, const BarLayoutContext& context, BarLayout& out)
{
    out.clear();
    const double numerator = info.timeSigNumerator;
    const double denominator = info.timeSigDenominator;
    const double in = info.inPoint;
    const double end = info.outPoint;
    if (!(numerator > 0.0) || !(denominator > 0.0) || !(info.numBeats > 0.0) || !(end > in))
        return; // a loop without length plays nothing
    if (!context.adapt) {
        out.append(BarRegion::kAudio, info.numBeats * 4.0 / denominator, in, end);
        return;
    }
    const double G = numerator * 4.0 / denominator;
    const double F = context.syncBarLength;
    const double qs = context.qnPerSample;
    double bars = info.numBeats / numerator;
    // A bar count a rounding error above a whole number is that number.
    double H = std::ceil(bars - 1e-9);
    if (H > static_cast<double>(BarLayout::kMaxBars)) {
        H = static_cast<double>(BarLayout::kMaxBars);
        bars = H;
    }
    if (!(F > 0.0) || H < 1.0)
        return;
    // Frames per bar of the file. With 7 beats in 4/4 over 70000 frames, bars is 1.75 and H is 2,
    // so P is 40000, missing is 0.25 and m is 1 quarter note.
    const double P = (end - in) / bars;
    const double missing = H - bars; // of the last bar, in bars
    const double m = missing * G;
    const auto count = static_cast<size_t>(H);
    auto audio = [&](size_t i, double length, double frames) {
        const double first = in + static_cast<double>(i) * P;
        out.append(BarRegion::kAudio, length, first, std::min(first + frames, end));
    };
    if (F == G) {
        // Bars that fill the transport's bars follow one another in the file
        // as in time: one region, so no bar line restarts the sound.
        const double cut = m > qs ? m : 0.0;
        out.append(BarRegion::kAudio, H * G - cut, in, end);
        out.append(BarRegion::kSilence, cut, 0.0, 0.0);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        if (F >= G) {
            double length = G;
            double silence = F - G;
            // With F = 5 in that example the last bar gets 3 quarter notes of audio and 1 + 1 = 2
            // of silence.
            if (last && m > qs) {
                length = G - m;
                silence += m;
            }
            audio(i, length, P);
            out.append(BarRegion::kSilence, silence, 0.0, 0.0);
        } else {
            double length = F;
            double silence = 0.0;
            if (last) {
                // A full last bar leaves cut at 0 and keeps length F. Half a bar missing with G =
                // 4 and F = 3 gives S = 2: 2 quarter notes of audio, then 1 of silence.
                const double S = missing > qs ? (1.0 - missing) * G : 0.0;
                const double cut = std::min(F, S);
                if (cut > qs) {
                    length = cut;
                    silence = F - cut;
                }
            }
            // Frames shrink with the length: 3 of 4 quarter notes at P = 40000 play 30000 frames.
            audio(i, length, length * P / G);
            out.append(BarRegion::kSilence, silence, 0.0, 0.0);
        }
    }
}

} // namespace tarvik
