#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/mixing/GainGlide.h"

#include <string>

namespace tarvik {

// Places a mono signal between a left and a right output with the
// constant-power law (left cos v, right sin v, v the "Pan" angle from 0 to
// pi/2) and glides both gains to a new position over 256 samples at
// 44.1 kHz. Starts centred and fades in from silence. Block and step paths.
//
// Threads: parameterChanged and formatValue on any thread; process and
// processSample on the processing thread; initialize and dspInfoChanged
// while no block runs.
class Pan : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Pan";
    enum Pin { Signal };
    enum OutPin { Left, Right };
    enum Param { Position };

    static constexpr double kQuarterPi = 0.7853981633974483;
    static constexpr double kHalfPi = 1.5707963267948966;

    Pan();

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;
    void processSample() override;
    // "Left Signal", "Both Signals", "Right Signal" at the exact ends and
    // centre; else the position -1..1.
    void formatValue(Parameter* parameter, std::string& out) override;

private:
    GainGlide<2> glide_;
};

} // namespace tarvik
