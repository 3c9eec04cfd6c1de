#include "model/context/GUIContainer.h"

namespace tarvik {

namespace {
// Set once at start-up by the GUI library, before any window is made.
GUIContainer::WindowFactory& windowFactory()
{
    static GUIContainer::WindowFactory f;
    return f;
}
GUIContainer::PanelFactory& panelFactory()
{
    static GUIContainer::PanelFactory f;
    return f;
}
} // namespace

void GUIContainer::setWindowFactory(WindowFactory factory)
{
    windowFactory() = std::move(factory);
}

void GUIContainer::setGenericPanelFactory(PanelFactory factory)
{
    panelFactory() = std::move(factory);
}

GUIContainer* GUIContainer::create(Nodlet* module, const NodletRect& rect, WindowHandle* parent)
{
    return windowFactory() ? windowFactory()(module, rect, parent) : nullptr;
}

ContainedGUI* GUIContainer::createGenericPanel(Nodlet* module, WindowHandle* parent)
{
    return panelFactory() ? panelFactory()(module, parent) : nullptr;
}

} // namespace tarvik
