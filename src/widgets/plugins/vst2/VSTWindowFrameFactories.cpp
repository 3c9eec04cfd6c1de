/*
 * Hands VSTWindowFactories two functions that make the VST 2 windows with new, one from a saved
 * rectangle and one from an editor frame, reading the WindowHandle parent as a wxWindow.
 */
#include "widgets/plugins/vst2/VSTGUIGeneric.h"
#include "widgets/plugins/vst2/VSTGui2.h"

namespace tarvik {

void VSTWindowFrame::registerFactories()
{
    VSTWindowFactories::install(
        [](NodletVST* module, const NodletRect& saved, WindowHandle* parent) -> VSTGUIBase* {
            return new VSTGUIGeneric(module, saved, reinterpret_cast<wxWindow*>(parent));
        },
        [](NodletVST* module, WindowHandle* parent, const VSTWindowFactories::EditorFrame& frame) -> VSTGUIBase* {
            return new VSTGui2(module, reinterpret_cast<wxWindow*>(parent), frame);
        });
}

} // namespace tarvik
