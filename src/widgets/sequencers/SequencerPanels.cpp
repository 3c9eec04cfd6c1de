/*
 * Ties the two sequencer module types to the GUI classes that show them, by calling
 * ModulePanels::add for each on the list the caller passes in.
 */
#include "widgets/sequencers/SequencerPanels.h"

#include "modules/generators/GateTrigger.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "widgets/sequencers/GateTriggerSeqGUI.h"
#include "widgets/sequencers/MIDIStepSequencerGUI.h"

namespace tarvik {

void addSequencerPanels(ModulePanels::List& panels)
{
    ModulePanels::add<GateTriggerSequencer, GateTriggerSeqGUI, GateTriggerSequencer>(panels);
    ModulePanels::add<MIDIStepSequencer, MIDIStepSequencerGUI, MIDIStepSequencer>(panels);
}

} // namespace tarvik
