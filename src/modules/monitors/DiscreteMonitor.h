#pragma once
#include "modules/monitors/LogMonitor.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

// The discrete monitor: the last 63 events of its discrete input, one line
// each ("Real value 0.500000 @ 12": the value and the sample offset; an event
// of another kind repeats the previous value line), always 62 line feeds
// with the newest line at the bottom. When the lines need more room than
// the 2046 characters of the text, the oldest give way. It has no output
// and always ticks itself.
class DiscreteMonitor : public LogMonitor {
public:
    static constexpr const char* kTypeId = "com.tarvik.discrete.Monitor";
    static constexpr size_t kLines = 63;
    static constexpr size_t kTextLimit = 2046;
    enum Pin { Events };

    DiscreteMonitor();

protected:
    void runBlock(uint64_t stamp) override;

private:
    char eventText_[512] = {};
};

} // namespace tarvik

#endif
