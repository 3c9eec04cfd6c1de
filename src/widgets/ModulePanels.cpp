/*
 * Collects the panel factories of the widget families and registers them by type id. registerAll
 * and typeIds each build fresh lists through panels, so moving entries out of one list leaves
 * later calls unaffected.
 */
#include "widgets/ModulePanels.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "util/Log.h"
#include "widgets/buffers/BufferPanels.h"
#include "widgets/curves/CurvePanels.h"
#include "widgets/graphs/GraphPanels.h"
#include "widgets/loopers/LooperPanels.h"
#include "widgets/math/MathPanels.h"
#include "widgets/matrix/MatrixPanels.h"
#include "widgets/meters/MeterPanels.h"
#include "widgets/midifilters/MIDITablePanels.h"
#include "widgets/mixers/MixerPanels.h"
#include "widgets/notes/NotePanels.h"
#include "widgets/param/ParamPanels.h"
#include "widgets/players/AudioFileStreamerGUI.h"
#include "widgets/recorders/RecorderPanels.h"
#include "widgets/sequencers/SequencerPanels.h"
#include "widgets/spectral/SpectralPanels.h"
#include "widgets/timedmidi/TimedMIDIPanels.h"
#include "widgets/transport/TransportPanels.h"
#include "widgets/wave/WavePanels.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvik {

namespace {

// The order of the families below fixes the order of typeIds: curve panels come first, recorder
// panels last. Each add function appends to the same list.
ModulePanels::List panels()
{
    ModulePanels::List all;
    for (void (*add)(ModulePanels::List&) :
         {addCurvePanels, addGraphPanels, addTransportPanels, addMixerPanels, addMathPanels,
          addParameterControlPanels, addSequencerPanels, addMeterPanels, addLooperPanels, addWavePanels,
          addMatrixPanels, addSpectralPanels, addTimedMIDIPanels, addAudioBufferPanels, addMIDITablePanels,
          addNoteAndGraphPanels, addFilePlayerPanels, addRecorderPanels})
        add(all);
    return all;
}

} // namespace

// Registration comes first and the check only logs, so a panel whose type id is not in the
// catalogue is still handed to setPanelFactory.
void ModulePanels::registerAll()
{
    // The loop keeps the temporary list alive until it ends, so references into it stay valid
    // while the factories are moved out.
    for (auto& [typeId, factory] : panels())
        GUIContainer::setPanelFactory(typeId, std::move(factory));
    // The rows are checked where the families give them; here only that
    // each panel's type is listed.
    for (const std::string& typeId : typeIds())
        if (BasicNodletsCatalogue::find(typeId) == nullptr)
            Log::error("catalogue: panel for *%s*: no catalogue row has that type id", typeId.c_str());
}

std::vector<std::string> ModulePanels::typeIds()
{
    std::vector<std::string> ids;
    // Only the id is kept; the factory goes with the temporary list.
    for (auto& panel : panels())
        ids.push_back(std::move(panel.first));
    return ids;
}

} // namespace tarvik
