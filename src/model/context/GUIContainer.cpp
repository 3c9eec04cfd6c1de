/*
 * Connects the model to a GUI it does not link against: the GUI registers factories and a display
 * test, and the code here calls them when a window or panel is wanted. Until they are registered,
 * creation returns null and no position counts as on a display. The rest decides where a saved
 * window may reopen and carries a control's movement through to the parameter, the status text and
 * the listeners.
 */
#include "model/context/GUIContainer.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"

#include <map>

namespace tarvik {

namespace {
// Set once at start-up by the GUI library, before any window is made.
GUIContainer::WindowFactory& windowFactory()
{
    // A function-local static is built on first use, so registering from another file's static
    // initialiser works too.
    static GUIContainer::WindowFactory f;
    return f;
}
GUIContainer::PanelFactory& panelFactory()
{
    static GUIContainer::PanelFactory f;
    return f;
}
std::map<std::string, GUIContainer::PanelFactory>& typePanelFactories()
{
    static std::map<std::string, GUIContainer::PanelFactory> factories;
    return factories;
}
NodletGUI::DisplayLocator& displayLocator()
{
    static NodletGUI::DisplayLocator locator;
    return locator;
}
} // namespace

void NodletGUI::setDisplayLocator(DisplayLocator locator)
{
    displayLocator() = std::move(locator);
}

bool NodletGUI::hasDisplayLocator()
{
    return bool(displayLocator());
}

bool NodletGUI::onDisplay(int x, int y)
{
    return displayLocator() && displayLocator()(x, y);
}

// Sets useDefault only to true, so the caller must give it a value beforehand. A saved x of -1, or
// a position of exactly 0, 0, counts as nothing saved.
void NodletGUI::getPlacement(const NodletRect& saved, int& x, int& y, bool& useDefault)
{
    x = static_cast<int>(saved.x);
    y = static_cast<int>(saved.y);
    if (saved.x == -1.0f || (saved.x == 0.0f && saved.y == 0.0f)) {
        x = -1;
        y = -1;
    }
    if (x == -1 && y == -1) {
        useDefault = true;
        return;
    }
    // Moves the window down before the display tests, so they check the position that is returned.
    if (y <= 24)
        y = 25;
    if (onDisplay(x, y))
        return;
    // The window's top-right corner less 20 points may still be reachable.
    const int right = static_cast<int>(static_cast<float>(x) + saved.w - 20.0f);
    if (onDisplay(right, y))
        return;
    x = -1;
    y = -1;
    useDefault = true;
}

// Refreshes the remembered rectangle from the live window and returns a reference to it, so a
// later call or setGeometry changes what the caller sees.
const NodletRect& NodletGUI::getGeometry()
{
    remembered.x = static_cast<float>(getX());
    remembered.y = static_cast<float>(getY());
    remembered.w = static_cast<float>(getWidth());
    remembered.h = static_cast<float>(getHeight());
    return remembered;
}

bool NodletGUI::acceptsGeometry(const NodletRect& rect)
{
    if (!onDisplay(static_cast<int>(rect.x), static_cast<int>(rect.y)))
        return false;
    if (rect.y < 20.0f)
        return false;
    return rect.w > 0.0f || rect.h > 0.0f;
}

// Only stores the rectangle; a refused one leaves the remembered geometry as it was.
bool NodletGUI::setGeometry(const NodletRect& rect)
{
    if (!acceptsGeometry(rect))
        return false;
    remembered = rect;
    return true;
}

// The update callback hears of visible parameters only, and before the module does; the module is
// told in either case.
void ContainedGUI::commitParameter(Nodlet* module, Parameter* parameter)
{
    if (!parameter)
        return;
    if (parameter->isVisible() && parameterUpdateCallback)
        parameterUpdateCallback->parameterUpdated(parameter);
    if (module)
        module->fireParameterUpdate(parameter, true);
}

void ContainedGUI::setParameterFromControl(Nodlet* module, Parameter* parameter, GUIContainer* window,
                                           double position)
{
    if (!parameter)
        return;
    double value = 0.0;
    // When the position cannot be converted the parameter keeps its value, yet the status text and
    // the commit below still follow.
    if (parameter->denormalize(value, position))
        parameter->setValue(value);
    if (window && module) {
        std::string text;
        // Formatted after setValue, so the text shows the value the parameter now holds, not the
        // raw control position.
        module->formatValue(parameter, text);
        window->setStatusText(parameter->getName() + ": " + text);
    }
    commitParameter(module, parameter);
}

void GUIContainer::setWindowFactory(WindowFactory factory)
{
    windowFactory() = std::move(factory);
}

void GUIContainer::setGenericPanelFactory(PanelFactory factory)
{
    panelFactory() = std::move(factory);
}

bool GUIContainer::hasWindowFactory()
{
    return bool(windowFactory());
}

bool GUIContainer::hasGenericPanelFactory()
{
    return bool(panelFactory());
}

GUIContainer* GUIContainer::create(Nodlet* module, const NodletRect& rect, WindowHandle* parent)
{
    return windowFactory() ? windowFactory()(module, rect, parent) : nullptr;
}

void GUIContainer::setPanelFactory(const std::string& typeId, PanelFactory factory)
{
    // An empty factory removes the entry instead of being stored, so hasPanelFactory stays
    // truthful and createPanel never calls an empty function.
    if (factory)
        typePanelFactories()[typeId] = std::move(factory);
    else
        typePanelFactories().erase(typeId);
}

bool GUIContainer::hasPanelFactory(const std::string& typeId)
{
    return typePanelFactories().count(typeId) != 0;
}

// The module type's own factory wins and its result is final: if it returns null, the generic
// panel is not tried. A null module goes straight to the generic factory.
ContainedGUI* GUIContainer::createPanel(Nodlet* module, WindowHandle* parent)
{
    if (module) {
        auto own = typePanelFactories().find(module->getTypeId());
        if (own != typePanelFactories().end())
            return own->second(module, parent);
    }
    return createGenericPanel(module, parent);
}

ContainedGUI* GUIContainer::createGenericPanel(Nodlet* module, WindowHandle* parent)
{
    return panelFactory() ? panelFactory()(module, parent) : nullptr;
}

} // namespace tarvik
