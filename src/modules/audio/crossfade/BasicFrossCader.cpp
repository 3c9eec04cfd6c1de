/*
 * Selects the base class's fan-out form under its own type id.
 */
#include "modules/audio/crossfade/BasicFrossCader.h"

namespace tarvik {

BasicFrossCader::BasicFrossCader() : BasicCrossFader(kTypeId, true) {}

} // namespace tarvik
