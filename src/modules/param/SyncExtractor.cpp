/*
 * Publishes the host's transport state as outputs, either as sample buffers or as discrete events.
 * process() fetches the sync info, or null without a source, and passes it to the routine for the
 * active form. Both forms share heldValues() for values that are constant over a block and
 * barTriggerSample() for the bar start. The sample form rewrites every output in each block, while
 * the discrete form emits only changes and so depends on lastEmitted_.
 */
#include "modules/param/SyncExtractor.h"

#include "model/context/DSPInfo.h"
#include "util/SyncInfo.h"

#include <cfloat>
#include <cmath>

namespace tarvik {

namespace {
// "Nothing emitted yet" of the discrete form.
constexpr double kExtractorNothingEmitted = FLT_MAX;
// What a source that reports no bar start writes into samplesToNextBar.
constexpr int32_t kExtractorNoBarStart = 9999999;
} // namespace

SyncExtractor::SyncExtractor(int discrete) : discrete_(discrete)
{
    std::vector<std::string> names = {"Playing (1 or 0)",
                                      "BPM",
                                      "Numerator",
                                      "Denominator",
                                      "Samples per ppq",
                                      "ppqPos (in 1 ppq)",
                                      "Last Bar Started at (in 1 ppq)",
                                      "Trigger on bar Start",
                                      "Looping",
                                      "Cycle Start Pos",
                                      "Cycle End Pos",
                                      "Sample Pos"};
#ifdef NODLET_DISCRETE
    for (double& v : lastEmitted_)
        v = kExtractorNothingEmitted;
    if (discrete_) {
        declare(typeIdFor(kTypeIds, 1), "Sync Extractor")
            .window(GUINone)
            .addFlags(FlagSyncable)
            .removeFlags(FlagRandomize | FlagPresets);
        // Drops "Sample Pos", the last name, as the discrete form has no such output. Names stand
        // in output index order, so removing any other one would shift the pins.
        names.pop_back();
        pins(SignalDiscrete, {}, std::move(names));
    } else
#endif
    {
        discrete_ = 0;
        declare(typeIdFor(kTypeIds, 0), "Sync Extractor")
            .window(GUINone)
            .addFlags(FlagSyncable)
            .removeFlags(FlagRandomize | FlagPresets);
        pins(SignalSample, {}, std::move(names));
    }
}

void SyncExtractor::initialize()
{
    dspInfoChanged();
}

void SyncExtractor::dspInfoChanged()
{
    // At 120 BPM a quarter note lasts half a second: a rate of 48000 gives 24000 samples.
    if (const DSPInfo* dsp = getDSPInfo())
        samplesPerPPQAt120_ = dsp->sampleRate * 0.5;
}

int32_t SyncExtractor::barTriggerSample(const SyncInfo& info, uint32_t blockSize)
{
    if (!info.playing || info.samplesToNextBar == kExtractorNoBarStart)
        return -1;
    const int32_t b = info.samplesToNextBar;
    // The sign is tested before the cast, which would turn a negative count into a huge one. In a
    // block of 512, 511 is a trigger position and 512 belongs to a later block.
    return b >= 0 && static_cast<uint32_t>(b) < blockSize ? b : -1;
}

void SyncExtractor::heldValues(const SyncInfo& info, double (&v)[kHeldValues]) const
{
    const DSPInfo* dsp = getDSPInfo();
    // Without DSP info the rate is recovered by undoing the factor 0.5. At 48000 and 90 BPM the
    // quarter note below becomes 48000 * 60 / 90 = 32000 samples.
    const double rate = dsp ? dsp->sampleRate : samplesPerPPQAt120_ * 2.0;
    v[Playing] = info.playing ? 1.0 : 0.0;
    v[BPM] = info.tempo;
    v[Numerator] = info.timeSigNumerator;
    v[Denominator] = info.timeSigDenominator;
    // A tempo of 0 or NaN has no quarter note length.
    if (info.tempo != 0.0 && !std::isnan(info.tempo))
        v[SamplesPerPPQ] = rate * 60.0 / info.tempo;
    else
        v[SamplesPerPPQ] = discrete_ ? 0.0 : samplesPerPPQAt120_;
    v[PPQPos] = info.ppqPos;
    v[BarStart] = info.barStartPos;
    v[BarTrigger] = 0.0;
    v[Looping] = info.looping ? 1.0 : 0.0;
    v[CycleStart] = info.loopStart;
    v[CycleEnd] = info.loopEnd;
}

void SyncExtractor::process()
{
    const SyncInfo* info = getSyncSource() ? getSyncInfo() : nullptr;
#ifdef NODLET_DISCRETE
    if (discrete_) {
        processDiscrete(info);
        return;
    }
#endif
    processSamples(info);
}

void SyncExtractor::processSamples(const SyncInfo* info)
{
    const uint32_t n = blockSize();
    double values[kHeldValues];
    double position = 0.0;
    if (info) {
        heldValues(*info, values);
        position = info->samplePosition;
    } else {
        // Without a source the outputs read as stopped at 120 BPM in 4/4, with a quarter note
        // length to match.
        for (double& v : values)
            v = 0.0;
        values[BPM] = 120.0;
        values[Numerator] = 4.0;
        values[Denominator] = 4.0;
        values[SamplesPerPPQ] = samplesPerPPQAt120_;
    }
    for (int o = 0; o < kHeldValues; ++o) {
        Sample* y = out(o);
        const Sample v = static_cast<Sample>(values[o]);
        for (uint32_t k = 0; k < n; ++k)
            y[k] = v;
    }
    const int32_t bar = info ? barTriggerSample(*info, n) : -1;
    // Has to follow the loop above, which fills this output with zeros and would erase the
    // trigger.
    if (bar >= 0)
        out(BarTrigger)[bar] = 1.0;

    Sample* pos = out(SamplePos);
    // The position ramps by one per sample during playback and otherwise holds still for the
    // block.
    if (info && info->playing) {
        const DSPInfo* dsp = getDSPInfo();
        // The vector path counts whole samples from the truncated position.
        if (n % 4 == 0 && dsp && dsp->useVectors && bar < 0 && std::isfinite(position))
            position = std::trunc(position);
        for (uint32_t k = 0; k < n; ++k)
            pos[k] = static_cast<Sample>(position + k);
    } else {
        for (uint32_t k = 0; k < n; ++k)
            pos[k] = static_cast<Sample>(position);
    }
}

#ifdef NODLET_DISCRETE
void SyncExtractor::processDiscrete(const SyncInfo* info)
{
    // Unlike the sample form, no defaults are sent; lastEmitted_ is kept, so a returning source
    // emits only what differs.
    if (!info)
        return;
    double values[kHeldValues];
    heldValues(*info, values);
    for (int o = 0; o < kHeldValues; ++o) {
        // NaN differs from everything, itself included, so without the isnan test it would be
        // emitted in every block. The bar trigger is skipped because it is sent below as an event
        // at its own offset.
        if (o == BarTrigger || !(values[o] != lastEmitted_[o]) || std::isnan(values[o]))
            continue;
        DiscreteEvent e;
        e.value = values[o];
        discreteOutput(o).push_back(e);
        lastEmitted_[o] = values[o];
    }
    const int32_t bar = barTriggerSample(*info, blockSize());
    if (bar >= 0) {
        DiscreteEvent e;
        e.offset = static_cast<uint32_t>(bar);
        e.value = 1.0;
        discreteOutput(BarTrigger).push_back(e);
    }
}
#endif

} // namespace tarvik
