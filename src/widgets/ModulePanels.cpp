#include "widgets/ModulePanels.h"

#include "model/context/GUIContainer.h"
#include "modules/audio/envelopes/Envelope.h"
#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/mixing/MatrixMixer.h"
#include "modules/audio/mixing/Mixer.h"
#include "modules/audio/shaping/LookupTable.h"
#include "modules/transport/SyncTransport.h"
#include "widgets/curves/EnvelopeGUI.h"
#include "widgets/graphs/GraphGUI.h"
#include "widgets/graphs/GraphGUI2.h"
#include "widgets/mixers/MatrixMixerGUI.h"
#include "widgets/mixers/MixerGUI.h"
#include "widgets/transport/SyncTransportGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include <initializer_list>

namespace tarvik {

namespace {

// The panel class P for modules of class M; the parent handle is the module
// window, which also gives the panel its ids and status line.
template <class M, class P>
GUIContainer::PanelFactory panelOf()
{
    return [](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
        wxWindow* window = ModuleWindow::windowOf(parent);
        auto* typed = dynamic_cast<M*>(module);
        if (!typed || !window)
            return GUIContainer::createGenericPanel(module, parent);
        return new P(*typed, window, dynamic_cast<GUIContainer*>(window));
    };
}

template <class M, class P>
void registerFor(std::initializer_list<const char*> typeIds)
{
    for (const char* typeId : typeIds)
        GUIContainer::setPanelFactory(typeId, panelOf<M, P>());
}

} // namespace

void ModulePanels::registerAll()
{
    registerFor<Envelope, EnvelopeGUI>({"com.tarvik.GraphicalTriggeredEnvelope", "com.tarvik.basic.GraphicalEnvelope_4",
                                        "com.tarvik.GraphicalTriggeredEnvelopeSynced"});
    registerFor<LookupTable, GraphGUI>({"com.tarvik.LookupTable", "com.tarvik.LookupTable1024",
                                        "com.tarvik.LookupTable2048", "com.tarvik.LookupTable4096"});
    registerFor<FIRTable, GraphGUI2>({"com.tarvik.FIRTable"});
    registerFor<SyncTransport, SyncTransportGUI>({"com.tarvik.SyncTransport"});
    registerFor<MatrixMixer, MatrixMixerGUI>({"com.tarvik.MatrixMixerS_4", "com.tarvik.MatrixMixer_4",
                                              "com.tarvik.MatrixMixerS_8", "com.tarvik.MatrixMixer_8",
                                              "com.tarvik.MatrixMixerS_16", "com.tarvik.MatrixMixer_16"});
    registerFor<Mixer, MixerGUI>({"com.tarvik.MonoMixer4",     "com.tarvik.MonoMixer8",     "com.tarvik.MonoMixer16",
                                  "com.tarvik.MonoMixer24",    "com.tarvik.MonoMixer32",    "com.tarvik.StereoMixer4",
                                  "com.tarvik.StereoMixer8",   "com.tarvik.StereoMixer16",  "com.tarvik.StereoMixer24",
                                  "com.tarvik.StereoMixer32",  "com.tarvik.MultiGain4",     "com.tarvik.MultiGain8",
                                  "com.tarvik.MultiGain16",    "com.tarvik.MultiGain24",    "com.tarvik.MultiGain32",
                                  "com.tarvik.MonoITUMixer4",  "com.tarvik.MonoITUMixer8",  "com.tarvik.MonoITUMixer16",
                                  "com.tarvik.MonoITUMixer24", "com.tarvik.MonoITUMixer32"});
}

} // namespace tarvik
