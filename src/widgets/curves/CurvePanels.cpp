/*
 * Registers EnvelopeGUI as the one panel class that serves both Envelope and EnvelopeSynced
 * modules.
 */
#include "widgets/curves/CurvePanels.h"

#include "modules/audio/envelopes/Envelope.h"
#include "modules/audio/envelopes/EnvelopeSynced.h"
#include "widgets/curves/EnvelopeGUI.h"

namespace tarvik {

void addCurvePanels(ModulePanels::List& panels)
{
    ModulePanels::add<Envelope, EnvelopeGUI, Envelope, EnvelopeSynced>(panels);
}

} // namespace tarvik
