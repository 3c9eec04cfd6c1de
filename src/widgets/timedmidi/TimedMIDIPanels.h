#pragma once
#include "widgets/ModulePanels.h"

namespace tarvik {

// The panels of the matrix sequencer (MatrixSequencerGUI) and the particle arpeggiator (MIDIParticleArpegiatorGUI): appends one factory per module type. GUI start-up.
void addTimedMIDIPanels(ModulePanels::List& panels);

} // namespace tarvik
