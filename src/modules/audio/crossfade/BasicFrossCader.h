#pragma once
#include "modules/audio/crossfade/BasicCrossFader.h"

namespace tarvik {

// The signal-controlled fader-cross: one stereo signal (inputs 0/1) to
// outputs 0/1 (gain A) and 2/3 (gain B), the fade position on input 2, with
// the same curves as every crossfader (types 6 and 8 included: the first
// pair fades out as the second fades in). Threads as BasicCrossFader.
class BasicFrossCader : public BasicCrossFader {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicFaderCross";
    BasicFrossCader();
};

} // namespace tarvik
