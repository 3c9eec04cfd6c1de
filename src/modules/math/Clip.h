#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/math/MathNodlet.h"

namespace tarvik {

// "Clip": clamps its input between "Lower Bound" and "Higher Bound". The
// lower bound is tested first, so with lo > hi every value below lo gives lo
// and every other one hi. The audio form runs blocks and single steps; the
// discrete form (64-bit build) clamps every value event and drops events of
// other kinds. Its window holds ClipGUI (registered by type id).
//
// Threads: parameterChanged on the thread that sets a bound; process and
// processSample on the processing thread, reading the bounds through the
// parameters.
class Clip : public MathNodlet {
public:
    // By whether it is the discrete form.
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.Clip"}, {1, "com.tarvik.discrete.Clip"}};
    enum Pin { Input };
    enum OutPin { Output };
    enum Param { LowerBound, HigherBound };

    explicit Clip(int discrete = 0);

    void process() override;
    void processSample() override;

    static double clip(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

private:
    int discrete_;
};

} // namespace tarvik
