/*
 * Hands CrossFader this type id, a name and true; the base does the processing.
 */
#include "modules/audio/crossfade/FrossCader.h"

namespace tarvik {

FrossCader::FrossCader() : CrossFader(kTypeId, "FaderCross", true) {}

} // namespace tarvik
