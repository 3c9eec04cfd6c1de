#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/audio/mixing/Mixer.h"

namespace tarvik {

// N mono strips placed on a circle around the listener over five outputs
// ("Mix Ls", "Mix Lf", "Mix C", "Mix Rf", "Mix Rs"): the pan a (0 to pi/2)
// is the azimuth phi = pi - 4a (pi/4 front centre, 0 and pi/2 behind), and
// each speaker's gain a fixed Fourier series in phi. "Mono ITU Mixer N".
//
// Threads: as Mixer.
class MixerITUOut : public Mixer {
public:
    // By strips, mono strips only.
    static constexpr TypeIdFor<uint32_t> kTypeIds[] = {{4u, "com.tarvik.MonoITUMixer4"},
                                                       {8u, "com.tarvik.MonoITUMixer8"},
                                                       {16u, "com.tarvik.MonoITUMixer16"},
                                                       {24u, "com.tarvik.MonoITUMixer24"},
                                                       {32u, "com.tarvik.MonoITUMixer32"}};
    MixerITUOut(uint32_t strips, uint32_t channelsPerStrip = 1);

    // The five speaker gains of a pan value, in output order.
    static void gainsFor(double pan, double (&gains)[5]);

    void nameConnectors() override;
    void process() override;

protected:
    void updatePanGains(uint32_t strip) override;
    void formatPan(std::string& out, double pan) override;
};

} // namespace tarvik
