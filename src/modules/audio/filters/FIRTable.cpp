/*
 * Convolves the input with an impulse response held as one parameter per point, optionally filled
 * from an audio file and faded out at its end. Parameter changes write a set of atomic source
 * points and raise a flag; the processing takes the flag at its next block or step and rebuilds
 * its own plain table, length and fade from them. Input goes into a doubled ring so that each sum
 * reads contiguous memory. Blocks compute four outputs at a time where they can and fall back to
 * single ticks otherwise.
 */
#include "modules/audio/filters/FIRTable.h"

#include "model/context/DSPInfo.h"
#include "model/dsp/WideLoops.h"
#include "modules/audio/common/AudioFileChoices.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {
const char* const kNone = "        None";
} // namespace

FIRTable::FIRTable()
    : history_(new Sample[2 * kRing]()), source_(new std::atomic<Sample>[kPoints]()), table_(new Sample[kPoints]())
{
    declare(kTypeId, "FIR Table").addFlags(FlagStepByStep);
    pins(SignalSample, {"Audio Input"}, {"Audio Output", "Latency in samples"});
    char name[32];
    // The loop index is also the parameter id, which parameterChanged relies on to map ids to
    // points. The defaults, 1 at point 0 and 0 elsewhere, pass the input unchanged.
    for (int32_t k = 0; k < kPoints; ++k) {
        std::snprintf(name, sizeof(name), "Point %u", static_cast<unsigned>(k));
        param(k, name).range(-1, 1).value(k == 0 ? 1.0 : 0.0).step(0.01).decimals(6);
    }
    intParam(kLengthId, "Length").range(1, kPoints).value(kPoints).curve(Parameter::CurveIntegerSteps);
    textParam(kAudioFileId, "Audio File")
        .text(kNone)
        .control(Control::Choice)
        .choices({kNone})
        .property("isMediaPoolAudio", "1");
    // Offered to remote control only, not to the parameter lists.
    param(kShortcutId, "MediaPool Shortcut")
        .control(Control::MediaPoolShortcut)
        .decimals(3)
        .visible(false)
        .remote(true);
    boolParam(kFadeId, "Fade out impulse");
    audioFiles_ = std::make_unique<AudioFileChoices>(
        *getParameter(kAudioFileId),
        [this](const std::string& path, const std::string& name, int kind) { mediaFileAdded(path, name, kind); },
        [this](const std::string& path, const std::string& name, int kind) { mediaFileRemoved(path, name, kind); });
}

FIRTable::~FIRTable() = default;

int32_t FIRTable::length() const
{
    return std::clamp(param(kLengthId).integer(), 1, static_cast<int>(kPoints));
}

Sample FIRTable::source(int32_t k) const
{
    return source_[k].load(std::memory_order_relaxed);
}

// Computes one point as takeChanges would put it in the table, from the current parameters and
// without touching the processing thread's table_.
Sample FIRTable::working(int32_t k) const
{
    const Sample s = source(k);
    if (!getDSPInfo() || !param(kFadeId).flag())
        return s;
    const int32_t F = static_cast<int32_t>(dsp().fadeLength);
    const int32_t L = length();
    // d counts back from the end of the impulse. With F = 4 and L = 10, point 9 has d = 1 and uses
    // fade entry 3, point 6 uses entry 0, and point 5 stays unfaded.
    const int32_t d = L - k;
    if (d < 1 || d > std::min(F, L))
        return s;
    return static_cast<Sample>((1.0 - dsp().fadeTable[F - d]) * s);
}

void FIRTable::dspInfoChanged()
{
    // The fade spans 6 ms, so its entries follow the sample rate.
    changed_.mark();
}

void FIRTable::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id >= 0 && id < kPoints) {
        setSource(id, static_cast<Sample>(static_cast<float>(param(id).value())));
    } else if (id == AllParameters) {
        // The points are loaded before the file, so a newly named file overrides them; false makes
        // it write the sources directly and leave the point parameters alone.
        for (int32_t k = 0; k < kPoints; ++k)
            setSource(k, static_cast<Sample>(static_cast<float>(param(k).value())));
        applyFile(false);
    } else if (id == kAudioFileId) {
        applyFile(true);
    } else if (id != kLengthId && id != kFadeId) {
        return;
    }
    // Marked after the sources are stored: marked earlier, a block could take the flag and build
    // its table from old points.
    changed_.mark();
}

void FIRTable::applyFile(bool toPoints)
{
    const std::string chosen = getParameter(kAudioFileId)->getStringValue();
    // A name that was already applied does nothing, so point edits made since then are not
    // overwritten by the file.
    if (chosen == fileName_)
        return;
    // Set first: the announced points come back here while the file applies.
    fileName_ = chosen;
    AudioFileChoices::withFirstChannel(chosen, [&](const Sample* samples, size_t frames) {
        if (toPoints) {
            applyImpulse(samples, frames);
            return;
        }
        // A file shorter than the table fills the first n points and sets the rest to 0; a longer
        // one is cut off.
        const size_t n = std::min<size_t>(frames, kPoints);
        for (int32_t k = 0; k < kPoints; ++k)
            setSource(k, static_cast<size_t>(k) < n ? samples[k] : Sample(0));
    });
}

void FIRTable::takeChanges()
{
    if (!changed_.take())
        return;
    // All points are copied afresh, which also undoes the previous fade; fading the old table in
    // place would apply it twice.
    for (int32_t k = 0; k < kPoints; ++k)
        table_[k] = source(k);
    length_ = length();
    if (!getDSPInfo() || !param(kFadeId).flag())
        return;
    const int32_t F = static_cast<int32_t>(dsp().fadeLength);
    // An impulse shorter than the fade gets only the last part of it: d stops at length_, so the
    // index i never falls below 0.
    const int32_t m = std::min(F, length_);
    for (int32_t d = 1; d <= m; ++d) {
        const int32_t i = length_ - d;
        table_[i] = static_cast<Sample>((1.0 - dsp().fadeTable[F - d]) * table_[i]);
    }
}

void FIRTable::applyImpulse(const Sample* channel0, size_t frames)
{
    const int32_t n = static_cast<int32_t>(std::min<size_t>(frames, kPoints));
    Parameter* length = getParameter(kLengthId);
    // The length parameter starts at 1, so a file with no frames gives one point, set to 0 below.
    setParameterInt(length, std::max(n, 1));
    fireParameterUpdate(length, true);
    // The loop covers the points past the file too; otherwise they would keep their old values and
    // return when the length is raised.
    for (int32_t k = 0; k < kPoints; ++k) {
        Parameter* point = getParameter(k);
        if (k < n)
            setParameterDouble(point, static_cast<double>(channel0[k]));
        else
            setParameterFloat(point, 0.0f);
        fireParameterUpdate(point, true);
    }
}

void FIRTable::mediaFileAdded(const std::string& path, const std::string& uniqueName, int kind)
{
    (void)path;
    (void)kind;
    getParameter(kAudioFileId)->addChoice(uniqueName);
}

void FIRTable::mediaFileRemoved(const std::string& path, const std::string& uniqueName, int kind)
{
    (void)path;
    (void)kind;
    Parameter* file = getParameter(kAudioFileId);
    // Compared before the removal, because afterwards the parameter may no longer hold the removed
    // name.
    const bool chosen = file->getStringValue() == uniqueName;
    file->removeChoice(uniqueName);
    if (chosen) {
        // Choice 0 is the "None" entry that the constructor put first.
        setParameterInt(file, 0);
        fireParameterUpdate(file, true);
    }
}

double FIRTable::tick(Sample x)
{
    // Stepping backwards puts the newest sample at h[0] and the one k samples old at h[k]. The
    // second copy, one ring length further on, lets the sum run past the end of the ring without a
    // wrap test.
    writePos_ = writePos_ == 0 ? kRing - 1 : writePos_ - 1;
    history_[writePos_] = x;
    history_[writePos_ + kRing] = x;
    const Sample* h = history_.get() + writePos_;
    const Sample* w = table_.get();
    const int32_t L = length_;
    double y = 0.0;
    for (int32_t k = 0; k < L; ++k)
        y += static_cast<double>(w[k]) * h[k];
    return y;
}

namespace fir_table {

// Four outputs at once: the four inputs enter the ring, then each output's
// sum runs over the taps in the same order as tick's, four sums side by
// side. h is the newest input's history; the output of input j reads it
// from 3 - j on.
NODLET_FORM_BODY void fourOutputs(const Sample* h, const Sample* w, int32_t L, Sample* y)
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    for (int32_t k = 0; k < L; ++k) {
        const double wk = static_cast<double>(w[k]);
        a0 += wk * h[k];
        a1 += wk * h[k + 1];
        a2 += wk * h[k + 2];
        a3 += wk * h[k + 3];
    }
    // The last of the four inputs is the newest and sits at h[0], so the sum starting there
    // belongs to the last output; the first input sits at h[3] and gives y[0].
    y[0] = static_cast<Sample>(a3);
    y[1] = static_cast<Sample>(a2);
    y[2] = static_cast<Sample>(a1);
    y[3] = static_cast<Sample>(a0);
}

void fourOutputsPortable(const Sample* h, const Sample* w, int32_t L, Sample* y)
{
    fourOutputs(h, w, L, y);
}

// Shares its body with the portable form, so a change to the sum belongs in fourOutputs and
// reaches both.
NODLET_AVX2_FORM void fourOutputsAVX2(const Sample* h, const Sample* w, int32_t L, Sample* y)
{
    fourOutputs(h, w, L, y);
}

} // namespace fir_table

void FIRTable::process()
{
    takeChanges();
    const uint32_t n = blockSize();
    const Sample* x = in(AudioIn);
    Sample* y = out(AudioOut);
    // Integer division rounds down: a length of 5 reports 2 samples, as it does in processSample.
    ModuleMath::writeLatency(out(Latency), n, length_ / 2);
    const bool avx2 = dsp().useAVX2Forms;
    uint32_t i = 0;
    while (i < n) {
        // Four at once where the ring does not wrap inside them.
        if (n - i >= 4 && writePos_ >= 4) {
            // From position 4 the four decrements end exactly at 0; from 3 they would run below
            // the ring.
            for (uint32_t j = 0; j < 4; ++j) {
                --writePos_;
                history_[writePos_] = x[i + j];
                history_[writePos_ + kRing] = x[i + j];
            }
            // The oldest sum reads up to h[length_ + 2], so the ring must hold at least length_ +
            // 3 samples or that entry would already be overwritten.
            const Sample* h = history_.get() + writePos_;
            if (avx2)
                fir_table::fourOutputsAVX2(h, table_.get(), length_, y + i);
            else
                fir_table::fourOutputsPortable(h, table_.get(), length_, y + i);
            i += 4;
            continue;
        }
        // Handles the last one to three samples and the wrap. From position 2, three ticks go to
        // 1, 0 and kRing - 1, after which groups of four can resume.
        y[i] = static_cast<Sample>(tick(x[i]));
        ++i;
    }
}

void FIRTable::processSample()
{
    // The flag is tested at every step, so a change applies from the very next sample here, but
    // from the next block in process.
    takeChanges();
    stepOut(AudioOut) = static_cast<Sample>(tick(stepIn(AudioIn)));
    stepOut(Latency) = static_cast<Sample>(length_ / 2);
}

} // namespace tarvik
