#include "widgets/ModulePanels.h"

#include "model/context/GUIContainer.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "util/Log.h"
#include "modules/audio/envelopes/Envelope.h"
#include "modules/audio/envelopes/EnvelopeSynced.h"
#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/mixing/MatrixMixer.h"
#include "modules/audio/mixing/Mixer.h"
#include "modules/audio/mixing/MixerITUOut.h"
#include "modules/audio/mixing/MixerStereoOut.h"
#include "modules/audio/mixing/MixerStraightOut.h"
#include "modules/audio/shaping/LookupTable.h"
#include "modules/math/Clip.h"
#include "modules/matrix/AudioMatrix2.h"
#include "modules/matrix/MIDIMatrix2.h"
#include "modules/discrete/DiscreteMatrix.h"
#include "modules/math/Counter.h"
#include "modules/param/ParameterModulator.h"
#include "modules/param/Variable.h"
#include "modules/param/keys/KeyStroke.h"
#include "modules/param/lists/MIDINoteOnToValueList.h"
#include "modules/param/maps/MIDIMap.h"
#include "modules/param/maps/SampleMap.h"
#include "modules/param/pads/VariablesMulti.h"
#include "modules/param/pads/XY.h"
#include "modules/math/logic/LFSR.h"
#include "modules/midi/timed2/MIDIParticleArpegiator.h"
#include "modules/midi/timed2/MatrixSequencer.h"
#include "modules/monitors/AudioLevelMeter.h"
#include "modules/monitors/WaveViewer.h"
#include "modules/generators/GateTrigger.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "modules/spectral/graph/SpectralBinDelay.h"
#include "modules/spectral/graph/SpectralGraph.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"
#include "modules/transport/SyncTransport.h"
#include "widgets/buffers/BufferPanels.h"
#include "widgets/curves/EnvelopeGUI.h"
#include "widgets/graphs/GraphGUI.h"
#include "widgets/graphs/GraphGUI2.h"
#include "widgets/loopers/AudioFileLooper2GUI.h"
#include "widgets/math/ClipGUI.h"
#include "widgets/math/CounterGUI.h"
#include "widgets/param/ParameterModulatorGUI.h"
#include "widgets/param/VariableGUI.h"
#include "widgets/param/keys/KeyStrokeGUI.h"
#include "widgets/param/maps/MapGUI.h"
#include "widgets/param/pads/VariablesMultiGUI.h"
#include "widgets/param/pads/XYGUI.h"
#include "widgets/math/LFSRGUI.h"
#include "widgets/meters/AudioLevelMeterGUI.h"
#include "widgets/midifilters/MIDITablePanels.h"
#include "widgets/players/AudioFileStreamerGUI.h"
#include "widgets/matrix/MatrixGUI2.h"
#include "widgets/mixers/MatrixMixerGUI.h"
#include "widgets/mixers/MixerGUI.h"
#include "widgets/notes/MIDINoteOnToValueListGUI.h"
#include "widgets/notes/NotePanels.h"
#include "widgets/recorders/RecorderPanels.h"
#include "widgets/sequencers/GateTriggerSeqGUI.h"
#include "widgets/sequencers/MIDIStepSequencerGUI.h"
#include "widgets/spectral/SpectralDisplayGraphGUI.h"
#include "widgets/spectral/SpectralEditorGraphGUI.h"
#include "widgets/spectral/SpectralGraphGUI.h"
#include "widgets/timedmidi/MIDIParticleArpegiatorGUI.h"
#include "widgets/timedmidi/MatrixSequencerGUI.h"
#include "widgets/transport/SyncTransportGUI.h"
#include "widgets/wave/WaveViewContained.h"
#include "widgets/windows/ModuleWindow.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvik {

namespace {

template <class M, class P>
GUIContainer::PanelFactory panelOf()
{
    return ModulePanels::factoryOf<M, P>();
}

// The type ids of module class T, from the class: its kTypeId, or every id
// of its kTypeIds.
template <class T>
void addTypeIds(std::vector<std::string>& ids)
{
    if constexpr (requires { T::kTypeId; })
        ids.emplace_back(T::kTypeId);
    else
        for (const auto& type : T::kTypeIds) {
#ifndef NODLET_DISCRETE
            // Discrete forms exist in the 64-bit build only.
            if (std::string_view(type.typeId).starts_with("com.tarvik.discrete."))
                continue;
#endif
            ids.emplace_back(type.typeId);
        }
}

// Panel P for the types of the module classes Types..., all of class M.
template <class M, class P, class... Types>
void panelFor(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels)
{
    std::vector<std::string> ids;
    (addTypeIds<Types>(ids), ...);
    for (std::string& id : ids)
        panels.emplace_back(std::move(id), panelOf<M, P>());
}

std::vector<std::pair<std::string, GUIContainer::PanelFactory>> panels()
{
    std::vector<std::pair<std::string, GUIContainer::PanelFactory>> all;
    panelFor<Envelope, EnvelopeGUI, Envelope, EnvelopeSynced>(all);
    panelFor<LookupTable, GraphGUI, LookupTable>(all);
    panelFor<FIRTable, GraphGUI2, FIRTable>(all);
    panelFor<SyncTransport, SyncTransportGUI, SyncTransport>(all);
    panelFor<MatrixMixer, MatrixMixerGUI, MatrixMixer>(all);
    panelFor<Mixer, MixerGUI, MixerStereoOut, MixerStraightOut, MixerITUOut>(all);
    panelFor<LFSR, LFSRGUI, LFSR>(all);
    panelFor<GateTriggerSequencer, GateTriggerSeqGUI, GateTriggerSequencer>(all);
    panelFor<MIDIStepSequencer, MIDIStepSequencerGUI, MIDIStepSequencer>(all);
    panelFor<Clip, ClipGUI, Clip>(all);
    panelFor<Counter, CounterGUI, Counter>(all);
    panelFor<Variable, VariableGUI, Variable>(all);
    panelFor<ParameterModulator, ParameterModulatorGUI, ParameterModulator>(all);
    panelFor<Nodlet, MIDINoteOnToValueListGUI, MIDINoteOnToValueList>(all);
    panelFor<MapNodlet, MapGUI, SampleMap, MIDIMap>(all);
    panelFor<VariablesMulti, VariablesMultiGUI, VariablesMulti>(all);
    panelFor<XY, XYGUI, XY>(all);
    panelFor<KeyStroke, KeyStrokeGUI, KeyStroke>(all);
    panelFor<AudioLevelMeter, AudioLevelMeterGUI, AudioLevelMeter>(all);
    panelFor<AudioFileLooper2, AudioFileLooper2GUI, AudioFileLooper2>(all);
    // The wave viewers draw their capture buffer through their own provider.
    for (const auto& type : WaveViewer::kTypeIds)
        all.emplace_back(type.typeId, [](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
            wxWindow* window = ModuleWindow::windowOf(parent);
            auto* viewer = dynamic_cast<WaveViewer*>(module);
            if (!viewer || !window)
                return GUIContainer::createGenericPanel(module, parent);
            return new WaveViewContained(window, nullptr, viewer->provider(), viewer, nullptr, nullptr,
                                         dynamic_cast<GUIContainer*>(window));
        });
    panelFor<Matrix2, MatrixGUI2, AudioMatrix, AudioMatrix2, MIDIMatrix, MIDIMatrix2>(all);
#ifdef NODLET_DISCRETE
    panelFor<Matrix2, MatrixGUI2, DiscreteMatrix>(all);
#endif
    panelFor<SpectralUsingGraph, SpectralGraphGUI, SpectralGraph, SpectralBinDelay>(all);
    panelFor<SpectralGraphEditor, SpectralEditorGraphGUI, SpectralGraphEditor>(all);
    panelFor<SpectralGraphAnalyzer, SpectralDisplayGraphGUI, SpectralGraphAnalyzer>(all);
    panelFor<MatrixSequencer, MatrixSequencerGUI, MatrixSequencer>(all);
    panelFor<MIDIParticleArpegiator, MIDIParticleArpegiatorGUI, MIDIParticleArpegiator>(all);
    addAudioBufferPanels(all);
    addMIDITablePanels(all);
    addNoteAndGraphPanels(all);
    addFilePlayerPanels(all);
    addRecorderPanels(all);
    return all;
}

} // namespace

void ModulePanels::registerAll()
{
    for (auto& [typeId, factory] : panels())
        GUIContainer::setPanelFactory(typeId, std::move(factory));
    for (const std::string& mismatch : BasicNodletsCatalogue::mismatches(typeIds()))
        Log::error("catalogue: %s", mismatch.c_str());
}

std::vector<std::string> ModulePanels::typeIds()
{
    std::vector<std::string> ids;
    for (auto& panel : panels())
        ids.push_back(std::move(panel.first));
    return ids;
}

} // namespace tarvik
