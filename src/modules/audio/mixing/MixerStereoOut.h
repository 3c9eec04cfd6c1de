#pragma once
#include "model/module/TypeIdFor.h"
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
    // By strips and channels per strip.
    static constexpr TypeIdFor<std::pair<uint32_t, uint32_t>> kTypeIds[] = {{{4u, 1u}, "com.tarvik.MonoMixer4"},
                                                                            {{8u, 1u}, "com.tarvik.MonoMixer8"},
                                                                            {{16u, 1u}, "com.tarvik.MonoMixer16"},
                                                                            {{24u, 1u}, "com.tarvik.MonoMixer24"},
                                                                            {{32u, 1u}, "com.tarvik.MonoMixer32"},
                                                                            {{4u, 2u}, "com.tarvik.StereoMixer4"},
                                                                            {{8u, 2u}, "com.tarvik.StereoMixer8"},
                                                                            {{16u, 2u}, "com.tarvik.StereoMixer16"},
                                                                            {{24u, 2u}, "com.tarvik.StereoMixer24"},
                                                                            {{32u, 2u}, "com.tarvik.StereoMixer32"}};
    enum OutPin { Left, Right };
    MixerStereoOut(uint32_t strips, uint32_t channelsPerStrip);

    void nameConnectors() override;
    void process() override;

protected:
    void updatePanGains(uint32_t strip) override;
    void formatPan(std::string& out, double pan) override;
};

} // namespace tarvik
