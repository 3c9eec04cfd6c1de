#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/granulators/AudioFileGranulator.h"

namespace tarvik {

// The granulators of pooled files and of live input.
void registerGranulatorModules()
{
    registerModule<SEGranYouL8>();
}

} // namespace tarvik
