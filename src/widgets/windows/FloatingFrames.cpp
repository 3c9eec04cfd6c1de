#include "widgets/windows/FloatingFrames.h"

#include "platform/preferences/Settings.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/modalhook.h>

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

// Modal dialogs (the program's questions, its file and settings dialogs)
// open up: while one is up no frame stays above the others or is raised,
// so the dialog the user must answer lies above every window of the
// program, with the focus in it. When the last one ends the frames take
// the level the activation asks for again.
int modalDialogs = 0;

class ModalDialogs : public wxModalDialogHook {
public:
    int Enter(wxDialog*) override
    {
        if (modalDialogs++ == 0)
            FloatingFrames::setFloatingLevel(false);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (modalDialogs > 0 && --modalDialogs == 0 && wxTheApp)
            wxTheApp->CallAfter([] {
                if (modalDialogs == 0)
                    FloatingFrames::setFloatingLevel(anyWindowActive());
            });
    }
};

ModalDialogs* modalHook = nullptr;

} // namespace

void FloatingFrames::attach(wxApp&, std::set<wxFrame*>& frames)
{
    current = &frames;
    if (!filter) {
        filter = new ActivationFilter;
        wxEvtHandler::AddFilter(filter);
    }
    if (!modalHook) {
        modalHook = new ModalDialogs;
        modalHook->Register();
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
    delete modalHook;
    modalHook = nullptr;
    modalDialogs = 0;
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
    const bool dialogUp = modalDialogs > 0;
    for (wxFrame* frame : frames)
        levelSetter(frame, active && !dialogUp, !active && !dialogUp && frame->IsShown());
}

void FloatingFrames::followSetting()
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    const bool floats = floatOnParent == 1;
    const bool active = anyWindowActive();
    const std::set<wxFrame*> frames = *current;
    for (wxFrame* frame : frames) {
        wxWindow* parent = frame->GetParent() ? wxGetTopLevelParent(frame->GetParent()) : nullptr;
        if (!parent)
            continue;
        const long style = frame->GetWindowStyleFlag();
        const long wanted = floats ? (style | wxFRAME_FLOAT_ON_PARENT) : (style & ~long(wxFRAME_FLOAT_ON_PARENT));
        if (wanted != style) {
            frame->SetWindowStyleFlag(wanted);
            // The toolkit makes a frame transient for its parent only when
            // it builds it.
            if (GtkWidget* widget = frame->GetHandle(); widget && parent->GetHandle())
                gtk_window_set_transient_for(GTK_WINDOW(widget), floats ? GTK_WINDOW(parent->GetHandle()) : nullptr);
        }
        // Off: no frame stays above other programs' windows.
        levelSetter(frame, floats && active && modalDialogs == 0, false);
    }
}

void FloatingFrames::setLevelSetter(LevelSetter setter)
{
    levelSetter = setter ? std::move(setter) : LevelSetter(toolkitLevel);
}

} // namespace tarvik
