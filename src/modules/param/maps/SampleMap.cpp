/*
 * Keeps one number per index and serves it by triggers. step does the work for one sample and
 * expects the lock to be held. It is reached either from process, which locks for a whole block,
 * or from processSample, between a beginSampleRun that tries the lock and an endSampleRun that
 * releases it.
 */
#include "modules/param/maps/SampleMap.h"

#include "modules/param/SignalIndex.h"
#include "modules/param/maps/MapText.h"
#include "util/Log.h"

namespace tarvik {

SampleMap::SampleMap() : MapNodlet("NQM", "SampleMap")
{
    declare(kTypeId, "Map").addFlags(FlagStepByStep);
    pins(SignalSample,
         {"Read Index", "Read Trigger", "Write Index", "Write Trigger", "Write Value", "Clear Index", "Clear Trigger",
          "Clear All Trigger"},
         {"Value", "Number of Elements"});
}

void SampleMap::step(const Sample* in, Sample& value, Sample& count)
{
    double v = 0.0;
    // The read sees the table as it was before this sample's write: if index 5 holds 1 and 2 is
    // written there now, the output is 1, and the next read gives 2.
    if (in[ReadTrigger] == 1.0 && !table_.empty()) {
        const int64_t i = indexFromSignal(in[ReadIndex]);
        if (i != kNoSignalIndex) {
            const auto at = table_.find(static_cast<int32_t>(i));
            if (at != table_.end())
                v = at->second;
        }
    }
    if (in[WriteTrigger] == 1.0) {
        const int64_t i = indexFromSignal(in[WriteIndex]);
        if (i != kNoSignalIndex) {
            // Looking the index up first lets existing entries be overwritten even when the table
            // is full; just a new index needs a free slot.
            const auto at = table_.find(static_cast<int32_t>(i));
            if (at != table_.end())
                at->second = in[WriteValue];
            else if (table_.size() < kCapacity)
                table_.emplace(static_cast<int32_t>(i), in[WriteValue]);
            else
                ++dropped_;
        }
    }
    if (in[ClearTrigger] == 1.0) {
        const int64_t i = indexFromSignal(in[ClearIndex]);
        if (i != kNoSignalIndex)
            table_.erase(static_cast<int32_t>(i));
    }
    if (in[ClearAll] == 1.0)
        table_.clear();
    value = static_cast<Sample>(v);
    // Counted last, so this sample's writes and clears are included.
    count = static_cast<Sample>(table_.size());
}

void SampleMap::process()
{
    if (!lock_.tryLock())
        return;
    const Sample* inputs[ClearAll + 1];
    for (int pin = 0; pin <= ClearAll; ++pin)
        inputs[pin] = in(pin);
    Sample* value = out(ValueOut);
    Sample* count = out(CountOut);
    const uint32_t n = blockSize();
    for (uint32_t k = 0; k < n; ++k) {
        Sample sample[ClearAll + 1];
        for (int pin = 0; pin <= ClearAll; ++pin)
            sample[pin] = inputs[pin][k];
        step(sample, value[k], count[k]);
    }
    lock_.unlock();
}

void SampleMap::beginSampleRun()
{
    // The lock is tried once per run. If it was busy, processSample leaves the outputs alone until
    // the next run, even if the lock becomes free meanwhile.
    runLocked_ = lock_.tryLock();
}

void SampleMap::processSample()
{
    if (!runLocked_)
        return;
    Sample sample[ClearAll + 1];
    for (int pin = 0; pin <= ClearAll; ++pin)
        sample[pin] = stepIn(pin);
    step(sample, stepOut(ValueOut), stepOut(CountOut));
}

void SampleMap::endSampleRun()
{
    // Unlocks just what beginSampleRun took; resetting the flag keeps a repeated call from
    // unlocking again.
    if (runLocked_)
        lock_.unlock();
    runLocked_ = false;
}

void SampleMap::writeTable(std::string& text) const
{
    for (const auto& [index, value] : table_)
        MapText::appendValue(text, index, value);
}

void SampleMap::replaceTable(const std::string& text)
{
    const std::vector<std::pair<int32_t, double>> entries = MapText::readValues(text);
    // The old entries must give their slots back first, since old and new share one pool of
    // kCapacity slots.
    table_.clear();
    size_t refused = 0;
    for (const auto& [index, value] : entries) {
        // A repeated index keeps its last value: "1;0.5;1;0.7;" leaves 0.7 under 1 and uses one
        // slot.
        const auto at = table_.find(index);
        if (at != table_.end())
            at->second = value;
        else if (table_.size() < kCapacity)
            table_.emplace(index, value);
        else
            ++refused;
    }
    if (refused)
        Log::error("SampleMap, %zu entries beyond the %zu the map holds were left out", refused, kCapacity);
}

} // namespace tarvik
