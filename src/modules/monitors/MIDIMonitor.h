#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/monitors/LogMonitor.h"

#include <cstdint>

namespace tarvik {

// The MIDI monitor: the last 62 messages of its input in columns under the
// header "Tick     BO  ST D1 D2 CH Event": block stamp, offset, the three
// bytes and the channel in hexadecimal, and a short description. The
// passthrough form also hands every message on unchanged, frozen or not.
class MIDIMonitor : public LogMonitor {
public:
    // By the constructor's argument: 1 standalone, 0 passthrough.
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{1, "com.tarvik.MIDIMonitor"},
                                                      {0, "com.tarvik.MIDIMonitor.Passthrough"}};
    static constexpr const char* kHeader = "Tick     BO  ST D1 D2 CH Event";
    static constexpr size_t kLines = 62;
    enum Pin { Events };

    explicit MIDIMonitor(int32_t standalone = 1);

protected:
    void runBlock(uint64_t stamp) override;

private:
    char eventText_[64] = {};
};

} // namespace tarvik
