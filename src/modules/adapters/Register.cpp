#include "modules/Register.h"

#include "modules/adapters/PolyphonicAdapters.h"

namespace tarvik {

void registerAdapterModules()
{
    // Made by the editing commands and the patch reader, not from the
    // palette: patches reach it through the installed adapter services.
    static PolyphonicAdapters polyphonic;
    PolyphonyAdapters::install(&polyphonic);
}

} // namespace tarvik
