#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/PinMeter.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// The level record of one channel of the level meter (the engine's record:
// clip, falling level, level since read, hold, hold time, fresh, peak
// sample), written by the module every block and read by its panel.
using LevelMeterChannel = PinMeter;

// Passes two channels through unchanged and fills one level record per
// channel every block, whether its panel is open or not; its panel
// (registered for its type id) shows them.
//
// Threads: process on the processing thread; channel() from any thread (the
// panel reads and clears the record on the GUI thread, field by field); the
// rest on the GUI thread.
class AudioLevelMeter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.AudioLevelMeter";
    static constexpr uint32_t kChannels = 2;

    AudioLevelMeter();

    void process() override;
    void initialize() override;

    // The record of input channel i, null when there is none.
    LevelMeterChannel* channel(size_t i) { return i < meters_.size() ? &meters_[i] : nullptr; }
    size_t channelCount() const { return meters_.size(); }

private:
    std::vector<LevelMeterChannel> meters_;
};

} // namespace tarvik
