#include "modules/audio/crossfade/BasicFrossCader.h"

namespace tarvik {

BasicFrossCader::BasicFrossCader() : BasicCrossFader("BasicFaderCross", true) {}

} // namespace tarvik
