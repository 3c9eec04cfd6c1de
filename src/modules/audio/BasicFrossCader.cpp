/*
 * Builds the basic fader-cross as a BasicCrossFader with different constructor arguments.
 */
#include "modules/audio/BasicFrossCader.h"

namespace tarvik {

// The name follows the registered id, BasicFaderCross, and not the spelling of the class. That
// name and the true flag are all this constructor contributes; the rest of the construction is
// left to BasicCrossFader.
BasicFrossCader::BasicFrossCader() : BasicCrossFader("BasicFaderCross", true) {}

} // namespace tarvik
