#include "modules/audio/crossfade/FrossCader.h"

namespace tarvik {

FrossCader::FrossCader() : CrossFader("FaderCross", "FaderCross", true) {}

} // namespace tarvik
