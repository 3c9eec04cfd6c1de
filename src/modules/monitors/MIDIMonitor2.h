#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/monitors/LogMonitor.h"

#include <cstdint>

namespace tarvik {

// The second MIDI monitor: the last 63 messages written out in words
// ("Chn:  1 Note On ( 60 -   C5): 100", "Clock" ...), without header. The
// passthrough form also hands every message on unchanged, frozen or not.
class MIDIMonitor2 : public LogMonitor {
public:
    // By the constructor's argument: 1 standalone, 0 passthrough.
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{1, "com.tarvik.MIDIMonitor2"},
                                                      {0, "com.tarvik.MIDIMonitor2.Passthrough"}};
    static constexpr size_t kLines = 63;
    enum Pin { Events };

    explicit MIDIMonitor2(int32_t standalone = 1);

protected:
    void runBlock(uint64_t stamp) override;

private:
    char eventText_[64] = {};
};

} // namespace tarvik
