/*
 * Builds the fader-cross as a CrossFader with different constructor arguments.
 */
#include "modules/audio/FrossCader.h"

namespace tarvik {

// CrossFader takes two strings ahead of the flag, where BasicCrossFader takes one; both are
// FaderCross here, matching the tail of the registered id and not the class name.
FrossCader::FrossCader() : CrossFader("FaderCross", "FaderCross", true) {}

} // namespace tarvik
