/*
 * Turns the table of module types into factories that create the matching panel, and holds the
 * small helpers both panels share. A factory only remembers the item counts; the module and its
 * window arrive when it is called.
 */
#include "widgets/midifilters/MIDITablePanels.h"

#include "model/parameters/Parameter.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/midifilters/MIDIFilterGUI.h"
#include "widgets/midifilters/MIDIRemapperGUI.h"
#include "widgets/midifilters/MIDITableEdits.h"
#include "widgets/windows/ModuleWindow.h"

namespace tarvik {

namespace midi_table_panels {

PToolBar* toolBarOf(GUIContainer* window)
{
    // The cast gives null both for a null window and for a container of another kind.
    auto* moduleWindow = dynamic_cast<ModuleWindow*>(window);
    return moduleWindow ? moduleWindow->getToolsBar() : nullptr;
}

bool switchOf(const Parameter* p)
{
    bool on = false;
    if (p)
        p->getValue(on);
    return on;
}

CheckBox* switchBox(wxWindow* parent, int id, const Parameter* p, ControlListener* listener)
{
    auto* box = new CheckBox(parent, id, " ");
    box->SetValue(switchOf(p));
    box->listener = listener;
    return box;
}

// One template can build either panel because both constructors take the same arguments in the
// same order.
template <class Panel>
GUIContainer::PanelFactory panelFactory(int items, int extras)
{
    // The counts are captured by value, as the factory outlives this call.
    return [items, extras](Nodlet* module, WindowHandle* parent) -> ContainedGUI* {
        wxWindow* window = ModuleWindow::windowOf(parent);
        if (!module || !window)
            return GUIContainer::createGenericPanel(module, parent);
        // The same window serves as toolkit parent, which deletes the panel with its other
        // children, and as container. If it is no GUIContainer, the panel gets null there and goes
        // without tool bar buttons.
        return new Panel(*module, window, dynamic_cast<GUIContainer*>(window), items, extras);
    };
}

} // namespace midi_table_panels

GUIContainer::PanelFactory midiFilterPanel(int items, int extras)
{
    return midi_table_panels::panelFactory<MIDIFilterGUI>(items, extras);
}

GUIContainer::PanelFactory midiRemapperPanel(int items, int extras)
{
    return midi_table_panels::panelFactory<MIDIRemapperGUI>(items, extras);
}

void addMIDITablePanels(std::vector<std::pair<std::string, GUIContainer::PanelFactory>>& panels)
{
    for (const MIDITablePanelType& type : midiTablePanelTypes())
        panels.emplace_back(type.typeId, type.kind == MIDITablePanelType::Kind::Filter
                                             ? midiFilterPanel(type.items, type.extras)
                                             : midiRemapperPanel(type.items, type.extras));
}

} // namespace tarvik
