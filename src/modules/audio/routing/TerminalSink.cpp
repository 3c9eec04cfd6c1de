/*
 * Passes the tick's stamp on to gatherInputs in ModeProcess; otherwise does nothing.
 */
#include "modules/audio/routing/TerminalSink.h"

#include "model/module/Nodlet.h"

namespace tarvik {

void TerminalSink::tick(uint64_t stamp)
{
    if (module_.getProcessingMode() == Nodlet::ModeProcess)
        module_.gatherInputs(stamp, true);
}

} // namespace tarvik
