/*
 * Registers MatrixGUI2 as the panel for the audio and MIDI matrix types and, when NODLET_DISCRETE
 * is defined, for DiscreteMatrix, each handled as a Matrix2.
 */
#include "widgets/matrix/MatrixPanels.h"

#include "modules/discrete/DiscreteMatrix.h"
#include "modules/matrix/AudioMatrix2.h"
#include "modules/matrix/MIDIMatrix2.h"
#include "widgets/matrix/MatrixGUI2.h"

namespace tarvik {

void addMatrixPanels(ModulePanels::List& panels)
{
    ModulePanels::add<Matrix2, MatrixGUI2, AudioMatrix, AudioMatrix2, MIDIMatrix, MIDIMatrix2>(panels);
#ifdef NODLET_DISCRETE
    ModulePanels::add<Matrix2, MatrixGUI2, DiscreteMatrix>(panels);
#endif
}

} // namespace tarvik
