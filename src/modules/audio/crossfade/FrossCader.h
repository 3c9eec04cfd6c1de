#pragma once
#include "modules/audio/crossfade/CrossFader.h"

namespace tarvik {

// "FaderCross": the crossfader turned round. One stereo signal (inputs 0/1)
// goes to two stereo destinations: outputs 0/1 weighted by gain A, outputs
// 2/3 by gain B, with the same parameters, curves and ramps as CrossFader.
// Threads as CrossFader.
class FrossCader : public CrossFader {
public:
    static constexpr const char* kTypeId = "com.tarvik.FaderCross";
    FrossCader();
};

} // namespace tarvik
