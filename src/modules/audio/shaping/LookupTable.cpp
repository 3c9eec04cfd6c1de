/*
 * Looks each input sample up in a periodic table and blends neighbouring entries. The table is an
 * array of atomics that mirrors the point parameters: parameterChanged stores single points, a
 * full reload or the samples of a chosen audio file, while process and processSample read through
 * read(). The two sides share only these entries and the parameters, so a block can see a table
 * that is partly updated.
 */
#include "modules/audio/shaping/LookupTable.h"

#include "model/module/TypeIdForSize.h"
#include "modules/audio/common/AudioFileChoices.h"
#include "modules/audio/common/InterpolationChoices.h"
#include "modules/audio/common/ModuleMath.h"


#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

namespace tarvik {

namespace {
const char* const kNoTable = "        None";
} // namespace

// A size of 1000 becomes 1024: e() wraps an index by masking, which works only for powers of two.
// size_ is declared before mask_ and table_, so it is set before they use it.
LookupTable::LookupTable(int32_t size)
    : size_(std::bit_ceil(static_cast<uint32_t>(std::clamp(size, 2, 1 << 20)))),
      mask_(static_cast<uint32_t>(size_ - 1)),
      table_(new std::atomic<Sample>[size_]())
{
    declare(typeIdForSize(kTypeIds, size_, 1024, static_cast<unsigned>(size_)), "Lookup Table").addFlags(FlagStepByStep);
    pins(SignalSample, {size_ == 512 ? "Index [0,511]" : "Index[0," + std::to_string(size_ - 1) + "]"}, {"Value"});
    char name[32];
    const double step = 6.283185307179586 / size_;
    // With 512 points, Point 128 starts at 1 and Point 384 at -1.
    for (int32_t i = 0; i < size_; ++i) {
        std::snprintf(name, sizeof(name), "Point %d", i);
        param(FirstPoint + i, name).range(-1, 1).value(std::sin(i * step)).step(0.01).decimals(6);
    }
    param(interpolationId(), "Interpolation")
        .choices(interpolationChoices())
        .value(2);
    // Without a pooled file of the chosen name the table stays as it is.
    textParam(audioFileId(), "Audio File")
        .text(kNoTable)
        .control(Control::Choice)
        .choices({kNoTable})
        .property("isMediaPoolAudio", "1");
    param(shortcutId(), "MediaPool Shortcut")
        .range(0, 1)
        .step(0.01)
        .decimals(3)
        .control(Control::MediaPoolShortcut)
        .visible(false)
        .remote(true);
    audioFiles_ = std::make_unique<AudioFileChoices>(
        *getParameter(audioFileId()),
        [this](const std::string& path, const std::string& name, int kind) { mediaFileAdded(path, name, kind); },
        [this](const std::string& path, const std::string& name, int kind) { mediaFileRemoved(path, name, kind); });
}

LookupTable::~LookupTable() = default;

void LookupTable::initialize()
{
    // Zeroes the entries only; the point parameters keep their values and reach the table again
    // through parameterChanged.
    for (int32_t i = 0; i < size_; ++i)
        setEntry(i, 0.0);
}

int32_t LookupTable::interpolation() const
{
    return std::clamp(param(interpolationId()).choice(), 0, 5);
}

void LookupTable::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id >= FirstPoint && id < FirstPoint + size_) {
        setEntry(id - FirstPoint, param(id).value());
    } else if (id == AllParameters) {
        // The points are copied first and the file applied after them, so a newly chosen file
        // overrides the points in the table.
        for (int32_t i = 0; i < size_; ++i)
            setEntry(i, param(FirstPoint + i).value());
        applyFile(false);
    } else if (id == audioFileId()) {
        applyFile(true);
    }
}

void LookupTable::applyFile(bool toPoints)
{
    const std::string chosen = getParameter(audioFileId())->getStringValue();
    if (chosen == fileName_)
        return;
    // Set first: the announced points come back here while the file applies.
    fileName_ = chosen;
    AudioFileChoices::withFirstChannel(chosen, [&](const Sample* samples, size_t frames) {
        // Choosing a file sets the point parameters, whose updates fill the table; a full reload
        // writes the entries directly and leaves the parameters alone.
        if (toPoints) {
            applySamples(samples, frames);
            return;
        }
        const size_t n = std::min<size_t>(frames, size_);
        for (int32_t i = 0; i < size_; ++i)
            setEntry(i, static_cast<size_t>(i) < n ? static_cast<double>(samples[i]) : 0.0);
    });
}

void LookupTable::applySamples(const Sample* channel0, size_t frames)
{
    const size_t n = std::min<size_t>(frames, size_);
    for (int32_t j = 0; j < size_; ++j) {
        Parameter* point = getParameter(FirstPoint + j);
        if (static_cast<size_t>(j) < n)
            setParameterDouble(point, static_cast<double>(channel0[j]));
        else
            setParameterFloat(point, 0.0f);
        fireParameterUpdate(point, true);
    }
}

void LookupTable::mediaFileAdded(const std::string& path, const std::string& uniqueName, int kind)
{
    (void)path;
    (void)kind;
    getParameter(audioFileId())->addChoice(uniqueName);
}

void LookupTable::mediaFileRemoved(const std::string& path, const std::string& uniqueName, int kind)
{
    (void)path;
    (void)kind;
    Parameter* file = getParameter(audioFileId());
    // Compared before the removal, while the name is still one of the choices. Losing the chosen
    // file falls back to choice 0, the kNoTable entry from the constructor.
    const bool chosen = file->getStringValue() == uniqueName;
    file->removeChoice(uniqueName);
    if (chosen) {
        setParameterInt(file, 0);
        fireParameterUpdate(file, true);
    }
}

// Splits x into a whole part t and a fraction f, then picks or blends entries around t, with e()
// wrapping each index. At size 512, x = 511.5 in mode 2 gives the value halfway between entry 511
// and entry 0.
double LookupTable::read(double x, int32_t mode) const
{
    if (std::isnan(x))
        x = 0.0;
    // Beyond the 32-bit range, reduce by whole periods first; the size
    // divides 2^32, so index and fraction are those of the original value.
    if (std::fabs(x) >= 2147483648.0)
        x = std::fmod(x, static_cast<double>(size_));
    // fmod of an infinity is NaN, and converting that to int32_t below would be undefined.
    if (!std::isfinite(x))
        x = 0.0;
    const int32_t t = static_cast<int32_t>(x);
    // Widened to 64 bits because t can be 2147483647, where the i + 1 to i + 3 used below would
    // overflow 32 bits.
    const int64_t i = t;
    const double f = x - t;

    switch (mode) {
    case 0:
        return e(i);
    case 1:
        // Also 64-bit: x = 2147483647.5 rounds to 2^31, one more than int32_t holds.
        return e(static_cast<int64_t>(std::floor(x + 0.5)));
    case 2: {
        const double p0 = e(i);
        return (e(i + 1) - p0) * f + p0;
    }
    // Fifth degree over four points. It meets p0 at f = 0 and p1 at f = 1 with slopes (p1 - pm1) /
    // 2 and (p2 - p0) / 2, so neighbouring segments join without a kink.
    case 3: {
        const double pm1 = e(i - 1), p0 = e(i), p1 = e(i + 1), p2 = e(i + 2);
        return p0 + f * 0.5 *
                        (p1 - pm1 +
                         f * (pm1 - 2.0 * p0 + p1 +
                              f * (3.0 * (pm1 - p2) + 9.0 * (p1 - p0) +
                                   f * (5.0 * (p2 - pm1) + 15.0 * (p0 - p1) + f * (2.0 * (pm1 - p2) + 6.0 * (p1 - p0))))));
    }
    // A Catmull-Rom cubic: the same end values and end slopes as mode 3, with fewer terms.
    case 4: {
        const double pm1 = e(i - 1), p0 = e(i), p1 = e(i + 1), p2 = e(i + 2);
        return p0 + f * (0.5 * (p1 - pm1) +
                         f * (pm1 - 2.5 * p0 + 2.0 * p1 - 0.5 * p2 + f * (0.5 * (p2 - pm1) + 1.5 * (p0 - p1))));
    }
    // Mode 5, and whatever else lies outside 0 to 4; reads six points, i - 2 to i + 3.
    default: {
        const double pm2 = e(i - 2), pm1 = e(i - 1), p0 = e(i), p1 = e(i + 1), p2 = e(i + 2), p3 = e(i + 3);
        return p0 + f * ModuleMath::kSixPointScale *
                        (2.0 * (pm2 - p2) + 16.0 * (p1 - pm1) +
                         f * (16.0 * (p1 + pm1) - 30.0 * p0 - pm2 - p2 +
                              f * (39.0 * pm1 - 9.0 * pm2 - 70.0 * p0 + 66.0 * p1 - 33.0 * p2 + 7.0 * p3 +
                                   f * (13.0 * pm2 - 64.0 * pm1 + 126.0 * p0 - 124.0 * p1 + 61.0 * p2 - 12.0 * p3 +
                                        f * (25.0 * (pm1 - p2) + 50.0 * (p1 - p0) + 5.0 * (p3 - pm2))))));
    }
    }
}

void LookupTable::process()
{
    const int32_t mode = interpolation();
    const Sample* x = in(Index);
    Sample* y = out(Output);
    const uint32_t n = blockSize();
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(read(x[i], mode));
}

void LookupTable::processSample()
{
    stepOut(Output) = static_cast<Sample>(read(stepIn(Index), interpolation()));
}

} // namespace tarvik
