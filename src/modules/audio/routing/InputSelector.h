#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <cstdint>

namespace tarvik {

// Passes one of n mono inputs (or stereo pairs) to its output, chosen sample
// by sample by the last input, "Input to use [1,n]": a whole selection k
// passes input k, a fractional one crossfades inputs k and k + 1 with the
// equal-power ("Pan") or the "Linear" law; 0 and every selection beyond n + 1
// give silence. Block and step paths.
//
// Threads: process and processSample on the processing thread, which read
// "Interpolation" once per block or step (a relaxed load) and alone own the
// sine cache; the rest on the GUI thread.
class InputSelector : public DeclaredNodlet {
public:
    // By inputs and whether it is stereo.
    static constexpr TypeIdFor<std::pair<uint32_t, bool>> kTypeIds[] = {{{8u, false}, "com.tarvik.InputSelector"},
                                                                        {{16u, false}, "com.tarvik.InputSelector_16"},
                                                                        {{32u, false}, "com.tarvik.InputSelector_32"},
                                                                        {{64u, false}, "com.tarvik.InputSelector_64"},
                                                                        {{8u, true}, "com.tarvik.InputSelectorS_8"},
                                                                        {{16u, true}, "com.tarvik.InputSelectorS_16"},
                                                                        {{32u, true}, "com.tarvik.InputSelectorS_32"},
                                                                        {{64u, true}, "com.tarvik.InputSelectorS_64"}};
    enum Param { Interpolation };
    enum Law : int32_t { InterpolationPan = 0, InterpolationLinear = 1 };

    InputSelector(uint32_t count = 8, bool stereo = false);

    void process() override;
    void processSample() override;

private:
    // What one selection value asks for; heard is false for silence.
    struct Pick {
        bool heard;
        uint32_t k;
        int32_t law;  // -1: whole selection, else the interpolation
        double f;
        double lowerWeight;
        double upperWeight;
    };
    Pick pick(double s, int32_t law);
    // Input k (lo) and k + 1 (up) combined as the pick says.
    static double mix(const Pick& p, double lo, double up);

    uint32_t n_;
    bool stereo_;
    double lastAngle_;
    double cachedSin_ = 0.0;
    double cachedCos_ = 0.0;
};

} // namespace tarvik
