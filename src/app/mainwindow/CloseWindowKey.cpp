#include "app/mainwindow/CloseWindowKey.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace tarvik {

// Sees the key before the focused control: a frame without a menu bar has
// no accelerator of its own for it.
class CloseWindowKey::Filter : public wxEventFilter {
public:
    explicit Filter(std::function<wxTopLevelWindow*()> mainWindow) : mainWindow_(std::move(mainWindow)) {}

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_BUTTON) {
            keepKeysAfterClick(event.GetEventObject());
            return Event_Skip;
        }
        if (event.GetEventType() != wxEVT_CHAR_HOOK)
            return Event_Skip;
        const auto& key = static_cast<const wxKeyEvent&>(event);
        if (key.GetKeyCode() != 'W' || key.GetModifiers() != wxMOD_CONTROL)
            return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* top = window ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window)) : nullptr;
        if (!top || top == mainWindow_() || dynamic_cast<wxDialog*>(top) || !top->IsShown())
            return Event_Skip;
        top->Close(false);
        return Event_Processed;
    }

private:
    // A button that its click disables (a transport's Play, which hands over
    // to Stop) keeps the keyboard focus, and the toolkit gives no key to a
    // disabled control: the window's keys, Close Window's among them, would
    // go nowhere. Once the click is handled, the focus moves on to the next
    // control that takes it, else to the window.
    static void keepKeysAfterClick(wxObject* source)
    {
        auto* button = dynamic_cast<wxWindow*>(source);
        if (!button || button->IsTopLevel())
            return;
        wxTheApp->CallAfter([clicked = wxWeakRef<wxWindow>(button)] {
            wxWindow* focus = wxWindow::FindFocus();
            if (!clicked || (focus && focus != clicked) || clicked->IsThisEnabled())
                return;
            wxWindow* top = wxGetTopLevelParent(clicked);
            if (!top || !top->IsShown())
                return;
            clicked->Navigate();
            focus = wxWindow::FindFocus();
            if (!focus || focus == clicked)
                top->SetFocus();
        });
    }

    std::function<wxTopLevelWindow*()> mainWindow_;
};

CloseWindowKey::CloseWindowKey(std::function<wxTopLevelWindow*()> mainWindow)
    : filter_(new Filter(std::move(mainWindow)))
{
    wxEvtHandler::AddFilter(filter_);
}

CloseWindowKey::~CloseWindowKey()
{
    wxEvtHandler::RemoveFilter(filter_);
    delete filter_;
}

} // namespace tarvik
