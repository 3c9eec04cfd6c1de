#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the gate and trigger sequencer (GateTriggerSeqGUI) and the MIDI step sequencer (MIDIStepSequencerGUI): appends one factory per module type. GUI start-up.
void addSequencerPanels(ModulePanels::List& panels);

} // namespace tarvik
