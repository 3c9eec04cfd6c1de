#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/mixing/GainGlide.h"

namespace tarvik {

// Places a mono signal on the circle around a listener over five speakers
// (outputs Ls, Lf, C, Rf, Rs): each gain is a fixed fourth-order Fourier
// series of the "angle" in degrees (0 centre, positive to the right, +-180
// behind); gains can go slightly negative. An angle change glides the five
// gains over 256 samples at 44.1 kHz; the module fades in from silence.
// Block and step paths.
//
// Threads: parameterChanged on any thread; process and processSample on the
// processing thread; initialize and dspInfoChanged while no block runs.
class CSP5 : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.CSP5";
    enum Pin { Signal };
    enum OutPin { Ls, Lf, C, Rf, Rs };
    enum Param { Angle };

    CSP5();

    // The five target gains of an angle in degrees, in output order.
    static void gainsFor(double degrees, double (&gains)[5]);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;
    void processSample() override;

private:
    GainGlide<5> glide_;
};

} // namespace tarvik
