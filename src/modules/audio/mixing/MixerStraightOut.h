#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/audio/mixing/Mixer.h"

namespace tarvik {

// A bank of N independent gains with mute: output i = input i times the
// strip's volume (0 when muted). Pan, Solo and Master Volume exist hidden
// and do nothing. Strip names go to input and output i. "Multi Gain N".
//
// Threads: as Mixer.
class MixerStraightOut : public Mixer {
public:
    // By strips.
    static constexpr TypeIdFor<uint32_t> kTypeIds[] = {{4u, "com.tarvik.MultiGain4"},
                                                       {8u, "com.tarvik.MultiGain8"},
                                                       {16u, "com.tarvik.MultiGain16"},
                                                       {24u, "com.tarvik.MultiGain24"},
                                                       {32u, "com.tarvik.MultiGain32"}};
    explicit MixerStraightOut(uint32_t strips);

    void nameConnectors() override;
    void process() override;
    void setStripName(int32_t strip, const std::string& name) override;
    bool hasOutputPerStrip() const override { return true; }

protected:
    void updatePanGains(uint32_t) override {}
    void formatPan(std::string& out, double) override { out.clear(); }
    double stripTarget(uint32_t strip) const override;
};

} // namespace tarvik
