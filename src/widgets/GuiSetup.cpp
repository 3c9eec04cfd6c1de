#include "widgets/GuiSetup.h"

#include "devices/slave/SlaveDevice.h"
#include "model/context/GUIContainer.h"
#include "widgets/FrameExtentsGuard.h"
#include "widgets/ModulePanels.h"
#include "widgets/controls/parameter/ParameterMenuActions.h"
#include "widgets/dialogs/WaitDialog.h"
#include "widgets/plugins/au/AUGUI.h"
#include "widgets/plugins/common/ToolkitEventLoop.h"
#include "widgets/plugins/common/X11EditorErrors.h"
#include "widgets/plugins/vst2/VSTWindowFrame.h"
#include "widgets/plugins/vst3/VST3GUI.h"
#include "widgets/meters/MonitorGUI.h"
#include "widgets/progress/DialogProgress.h"
#include "widgets/windows/ModuleWindow.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/image.h>

namespace tarvik {

void GuiSetup::init()
{
    // Scroll bars stay on screen instead of showing only while the pointer
    // moves over a scrolled area, so a window shows that it holds more than
    // it shows. A user's own choice in the environment stays.
    g_setenv("GTK_OVERLAY_SCROLLING", "0", FALSE);
    // Idle and update-UI events go only to the windows that ask for them
    // (wxWS_EX_PROCESS_IDLE): an idle pass does not walk every handler of
    // every control, which a window at rest would pay at each timer tick.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // Windows are placed by their true decorations, not by those a window
    // just hidden reports.
    installFrameExtentsGuard();
    NodletGUI::setDisplayLocator([](int x, int y) { return wxDisplay::GetFromPoint(wxPoint(x, y)) != wxNOT_FOUND; });
    ModuleWindow::registerFactories();
    VSTWindowFrame::registerFactories();
    VST3GUI::registerFactory();
    AUGUI::registerMaker();
    X11EditorErrors::install();
    ToolkitEventLoop::install();
    ModulePanels::registerAll();
    MonitorGUI::registerOpener();
    ParameterMenu::install(&ParameterMenuActions::instance());
    // Long tasks of the core (loading patches and media) show their progress.
    ProgressListener::install(&DialogProgress::instance());
    // The slave device waits for the host's first request in this dialog.
    SlaveDevice::setWaiter([](const std::string& title, const std::string& message, const std::atomic<bool>& started) {
        WaitDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, title, message, &started);
        dialog.ShowModal();
        return started.load(std::memory_order_acquire);
    });
}

void GuiSetup::chooseBackend()
{
    gdk_set_allowed_backends("x11");
}

} // namespace tarvik
