#include "widgets/windows/FloatingFrames.h"

#include "platform/preferences/Settings.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>

namespace tarvik {

namespace {

std::set<wxFrame*> ownFrames;
std::set<wxFrame*>* current = &ownFrames;

// Above the other windows of its level, leaving the activation where it
// is: the toolkit's own raise presents the window, which asks the window
// manager to activate it and would take the focus back from the program
// the user has just switched to.
void raiseWithoutActivating(wxFrame* frame)
{
    GtkWidget* widget = frame->GetHandle();
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (window)
        gdk_window_raise(window);
}

void toolkitLevel(wxFrame* frame, bool floating, bool raise)
{
    const long style = frame->GetWindowStyleFlag();
    const long wanted = floating ? (style | wxSTAY_ON_TOP) : (style & ~long(wxSTAY_ON_TOP));
    if (wanted != style)
        frame->SetWindowStyleFlag(wanted);
    if (raise)
        raiseWithoutActivating(frame);
}

FloatingFrames::LevelSetter levelSetter = toolkitLevel;

bool anyWindowActive()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top && top->IsShown() && top->IsActive())
            return true;
    }
    return false;
}

// Sees every window's activation: the application counts as active while
// one of its top-level windows is. A switch between two of its windows
// deactivates one before it activates the other, so the state is read once
// the events have settled.
class ActivationFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_ACTIVATE_APP) {
            settle(static_cast<wxActivateEvent&>(event).GetActive());
        } else if (type == wxEVT_ACTIVATE && !pending_ && wxTheApp) {
            pending_ = true;
            wxTheApp->CallAfter([this] {
                pending_ = false;
                settle(anyWindowActive());
            });
        }
        return Event_Skip;
    }

    void settle(bool active)
    {
        if (known_ && active == active_)
            return;
        known_ = true;
        active_ = active;
        FloatingFrames::setFloatingLevel(active);
    }

private:
    bool pending_ = false;
    bool known_ = false;
    bool active_ = false;
};

ActivationFilter* filter = nullptr;

} // namespace

void FloatingFrames::attach(wxApp&, std::set<wxFrame*>& frames)
{
    current = &frames;
    if (!filter) {
        filter = new ActivationFilter;
        wxEvtHandler::AddFilter(filter);
    }
}

void FloatingFrames::detach()
{
    current = &ownFrames;
    if (filter) {
        wxEvtHandler::RemoveFilter(filter);
        delete filter;
        filter = nullptr;
    }
}

void FloatingFrames::add(wxFrame* frame)
{
    if (!frame || !current->insert(frame).second)
        return;
    // Leaves the set when it is destroyed, however that happens.
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame)
            remove(frame);
        event.Skip();
    });
}

void FloatingFrames::remove(wxFrame* frame)
{
    current->erase(frame);
}

const std::set<wxFrame*>& FloatingFrames::frames()
{
    return *current;
}

void FloatingFrames::setFloatingLevel(bool active)
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    if (floatOnParent != 1)
        return;
    // A copy: a frame may leave the set while it is raised.
    const std::set<wxFrame*> frames = *current;
    for (wxFrame* frame : frames)
        levelSetter(frame, active, !active && frame->IsShown());
}

void FloatingFrames::setLevelSetter(LevelSetter setter)
{
    levelSetter = setter ? std::move(setter) : LevelSetter(toolkitLevel);
}

} // namespace tarvik
