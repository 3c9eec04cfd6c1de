/*
 * Adds the panels of two MIDI player modules to the list, each entry naming the module type that
 * the panel's constructor takes and the type served.
 */
#include "widgets/timedmidi/TimedMIDIPanels.h"

#include "modules/midi/players/MIDIParticleArpegiator.h"
#include "modules/midi/players/MatrixSequencer.h"
#include "widgets/timedmidi/MIDIParticleArpegiatorGUI.h"
#include "widgets/timedmidi/MatrixSequencerGUI.h"

namespace tarvik {

void addTimedMIDIPanels(ModulePanels::List& panels)
{
    ModulePanels::add<MatrixSequencer, MatrixSequencerGUI, MatrixSequencer>(panels);
    ModulePanels::add<MIDIParticleArpegiator, MIDIParticleArpegiatorGUI, MIDIParticleArpegiator>(panels);
}

} // namespace tarvik
