#include "widgets/GuiSetup.h"

#include "model/context/GUIContainer.h"
#include "widgets/ModulePanels.h"
#include "widgets/controls/ParameterMenuActions.h"
#include "widgets/meters/MonitorGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/display.h>
#include <wx/image.h>

namespace tarvik {

void GuiSetup::init()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    NodletGUI::setDisplayLocator([](int x, int y) { return wxDisplay::GetFromPoint(wxPoint(x, y)) != wxNOT_FOUND; });
    ModuleWindow::registerFactories();
    ModulePanels::registerAll();
    MonitorGUI::registerOpener();
    ParameterMenu::install(&ParameterMenuActions::instance());
}

} // namespace tarvik
