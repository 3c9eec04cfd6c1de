#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/granulators/AudioFileGranulator.h"
#include "modules/granulators/BufferGranulator.h"

namespace tarvik {

// The granulators of pooled files and of live input.
void registerGranulatorModules()
{
    registerModule<SEGranYouL8>();
    registerModule<BufferGranulator>();
}

} // namespace tarvik
