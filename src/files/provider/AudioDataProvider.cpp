/*
 * Builds and shares the peak pictures that wave views draw, one per channel, and passes data
 * changes on to listeners. A use count decides whether a request gets the existing model as it is
 * or has it recomputed. Views must therefore release their models before the data changes and ask
 * again afterwards; a model still held by anyone would keep showing the old samples.
 */
#include "files/provider/AudioDataProvider.h"

#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

int8_t peakValue(Sample value)
{
    double v = double(value);
    // NaN would pass through clamp, and converting it to an integer is undefined.
    if (std::isnan(v))
        v = -1.0;
    v = std::clamp(v, -1.0, 1.0);
    // Rounds to nearest with halves going up: 0.5 gives 64 and -0.5 gives -63.
    return int8_t(std::floor(v * 127.0 + 0.5));
}

} // namespace

AudioDataProvider::~AudioDataProvider()
{
    // The owner's samples may be gone by now: listeners read nothing.
    notifyListeners(AudioDataEvent::Destroyed);
    peaksModels.clear();
    useCounts.clear();
    listeners.clear();
}

void AudioDataProvider::addListener(AudioDataProviderListener* listener)
{
    listeners.push_back(listener);
}

void AudioDataProvider::removeListener(AudioDataProviderListener* listener)
{
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

void AudioDataProvider::notifyListeners(int32_t kind)
{
    const AudioDataEvent event{kind, this};
    // A listener removed during the walk is still in this copy and gets the event, so it must stay
    // alive until the walk ends.
    const std::vector<AudioDataProviderListener*> current = listeners;
    for (AudioDataProviderListener* listener : current)
        listener->dataProviderChanged(event);
}

PeaksModel* AudioDataProvider::getPeaksModel(uint32_t channel)
{
    auto found = peaksModels.find(channel);
    if (found != peaksModels.end()) {
        int32_t count = 0;
        auto counted = useCounts.find(channel);
        if (counted == useCounts.end())
            Log::error("AudioDataProvider::getPeaksModel - cannot find refCount for: %u", channel);
        else
            count = counted->second;
        // With no users the samples may have changed unnoticed, so the kept model is refilled.
        if (count == 0) {
            const uint32_t frames = getNumFrames();
            const Sample* data = getChannelData(channel);
            if (!computePeakPairs(*found->second, data, frames)) {
                // The frame count differs, so the model is replaced. This frees the old one, which
                // is allowed only because nobody holds it.
                found->second = std::make_unique<PeaksModel>(frames);
                computePeakPairs(*found->second, data, frames);
            }
        }
        useCounts[channel] = count + 1;
        return found->second.get();
    }
    const Sample* data = getChannelData(channel);
    if (!data) {
        Log::error("AudioDataProvider::getPeaksModel - no data for channel: %u", channel);
        return nullptr;
    }
    useCounts[channel] = 1;
    auto model = std::make_unique<PeaksModel>(getNumFrames());
    computePeakPairs(*model, data, model->numFrames);
    PeaksModel* result = model.get();
    peaksModels[channel] = std::move(model);
    return result;
}

void AudioDataProvider::releasePeaksModel(uint32_t channel)
{
    auto counted = useCounts.find(channel);
    if (counted == useCounts.end()) {
        Log::error("AudioDataProvider::releasePeaksModel - invalid channel request: %u", channel);
        return;
    }
    if (counted->second < 1) {
        Log::error("AudioDataProvider::releasePeaksModel - ref count is below 0?!?");
        counted->second = 0;
        return;
    }
    // Reaching 0 keeps the model but makes the next request recompute it.
    --counted->second;
}

int32_t AudioDataProvider::getUseCount(uint32_t channel) const
{
    auto counted = useCounts.find(channel);
    return counted == useCounts.end() ? 0 : counted->second;
}

bool AudioDataProvider::computePeakPairs(PeaksModel& model, const Sample* samples, uint32_t frames)
{
    const uint32_t cells = frames / PeaksModel::kCellSize;
    // Cells and remainder together pin down the frame count: 100 frames are 3 cells and 4 over, so
    // 101 frames with 5 over are refused.
    if (int64_t(cells) != model.numCells ||
        int64_t(frames) - int64_t(model.numCells) * model.cellSize != model.remainder)
        return false;
    if (model.numCells == 0)
        return true;
    if (!samples) {
        std::fill(model.pairs.begin(), model.pairs.end(), int8_t(0));
        return true;
    }
    for (uint32_t cell = 0; cell < cells; ++cell) {
        const Sample* at = samples + size_t(cell) * PeaksModel::kCellSize;
        // Start values far outside the usual sample range let the first ordinary sample replace
        // both. NaN fails both comparisons and is passed over.
        Sample minimum = Sample(9999), maximum = Sample(-9999);
        uint32_t minimumAt = 0, maximumAt = 0;
        for (uint32_t i = 0; i < PeaksModel::kCellSize; ++i) {
            if (at[i] < minimum) {
                minimum = at[i];
                minimumAt = i;
            }
            if (at[i] > maximum) {
                maximum = at[i];
                maximumAt = i;
            }
        }
        // Storing the extremes in order of occurrence keeps the direction of the wave. A low of
        // -0.5 at frame 3 and a high of 0.25 at frame 20 give -63, 32; the other way round they
        // give 32, -63. In a constant cell both are equal, so the order does not matter.
        const bool minimumFirst = minimumAt < maximumAt;
        model.pairs[2 * size_t(cell)] = peakValue(minimumFirst ? minimum : maximum);
        model.pairs[2 * size_t(cell) + 1] = peakValue(minimumFirst ? maximum : minimum);
    }
    return true;
}

} // namespace tarvik
