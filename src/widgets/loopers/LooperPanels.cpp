/*
 * Adds the looper panel's factory to the caller's list, pairing AudioFileLooper2 with
 * AudioFileLooper2GUI; no state is kept here.
 */
#include "widgets/loopers/LooperPanels.h"

#include "modules/loopers/AudioFileLooper2.h"
#include "widgets/loopers/AudioFileLooper2GUI.h"

namespace tarvik {

void addLooperPanels(ModulePanels::List& panels)
{
    ModulePanels::add<AudioFileLooper2, AudioFileLooper2GUI, AudioFileLooper2>(panels);
}

} // namespace tarvik
