#pragma once
#include "modules/audio/mixing/Mixer.h"

namespace tarvik {

// N mono or stereo strips mixed to "Mix Left" and "Mix Right" with the
// constant-power pan law (left cos a, right sin a); on a stereo strip the
// pan is a balance. "Mono Mixer N" (1 channel) and "Stereo Mixer N" (2).
// Gains at rest run over whole buffers; ramps sample by sample.
//
// Threads: as Mixer.
class MixerStereoOut : public Mixer {
public:
    MixerStereoOut(uint32_t strips, uint32_t channelsPerStrip);

    void nameConnectors() override;
    void process() override;

protected:
    void updatePanGains(uint32_t strip) override;
    void formatPan(std::string& out, double pan) override;
};

} // namespace tarvik
