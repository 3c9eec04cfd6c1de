#include "app/mainwindow/StackedMessages.h"

#include "app/MessageWindow.h"
#include "app/NodletApp.h"
#include "app/mainwindow/FrameGeometry.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/tipdlg.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <memory>

namespace tarvik {

void StackedMessages::schedule(wxWindow* parent)
{
    static bool scheduled = false;
    if (scheduled || !parent)
        return;
    scheduled = true;
    auto* timer = new wxTimer();
    timer->Bind(wxEVT_TIMER, [timer, parent](wxTimerEvent&) {
        // Not above a dialog that is up: an alert shown inside a GUI tick
        // (the device's notice, early on a slow machine) holds the ticks
        // back until it has gone, so one stacked above it would keep it and
        // a close request asked meanwhile waiting.
        if (innermostModalDialog())
            return;
        timer->Stop();
        show(wxTheApp && wxTheApp->GetTopWindow() == parent ? parent : nullptr);
        // Not from inside its own handler.
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->Start(50);
}

namespace {

bool over = false;

void showAll(wxWindow* parent)
{
    NodletApp* app = NodletApp::current();
    if (!app)
        return;
    // A close asked for meanwhile ends what is shown; nothing more comes.
    const auto closeAsked = [app] { return app->closeRequested() || app->messages.closing(); };
    app->messages.drain(closeAsked);
    if (closeAsked())
        return;
    int32_t showTips = 1;
    readConfigIntValue("Application.showTips", showTips);
    if (showTips != 1)
        return;
    StackedMessages::showTip(parent, app->resourcesDir.empty() ? std::string() : app->resourcesDir + "/tips.txt");
}

} // namespace

void StackedMessages::show(wxWindow* parent)
{
    showAll(parent);
    over = true;
}

bool StackedMessages::shown()
{
    return over;
}

bool StackedMessages::showTip(wxWindow* parent, const std::string& tipsPath)
{
    Log::info("showTips()");
    int32_t lastTip = 0;
    readConfigIntValue("Application.lastTip", lastTip);
    if (tipsPath.empty() || !wrap_FileExists(tipsPath)) {
        writeConfigIntValue("Application.showTips", 0);
        return false;
    }
    std::unique_ptr<wxTipProvider> tips(
        wxCreateFileTipProvider(wxString::FromUTF8(tipsPath), size_t(lastTip < 0 ? 0 : lastTip)));
    // The tip comes up centred on the main window, where that is being put
    // back to if the window manager has it elsewhere just now; a window
    // manager placing the tip as it likes (early in a quick start) would
    // put it in a corner instead.
    struct KeepCentred : wxModalDialogHook {
        int Enter(wxDialog* dialog) override
        {
            if (auto* over = dynamic_cast<wxTopLevelWindow*>(dialog->GetParent())) {
                const wxRect area = FrameGeometry::placeOf(over);
                const wxSize size = dialog->GetSize();
                dialog->Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
            }
            FrameGeometry::keepPlace(dialog);
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } keepCentred;
    keepCentred.Register();
    // The main window's close button ends the program, as while the
    // start-up messages before it were up.
    CloseRequestsWatched closeRequests;
    const bool again = wxShowTip(parent, tips.get(), true);
    keepCentred.Unregister();
    if (!again)
        writeConfigIntValue("Application.showTips", 0);
    writeConfigIntValue("Application.lastTip", int32_t(tips->GetCurrentTip()));
    return true;
}

} // namespace tarvik
