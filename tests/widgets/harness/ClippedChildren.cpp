#include "widgets/harness/ClippedChildren.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <sstream>

namespace tarvik::test {

namespace {

std::string describe(wxWindow* window)
{
    std::ostringstream out;
    out << wxString(window->GetClassInfo()->GetClassName()).utf8_string();
    const wxString label = window->GetLabel();
    if (!label.empty())
        out << " \"" << label.utf8_string() << '"';
    return out.str();
}

std::string text(const wxRect& r)
{
    std::ostringstream out;
    out << '(' << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height << ')';
    return out.str();
}

// Whether the scrolled window may hide part of its content that way: its
// scroll bar is on, and the window grown by the hidden part would not fit
// on the display with a margin (content that fits must be shown whole).
bool mayScroll(wxWindow* window, wxScrollHelper* scrolled, int orient)
{
    if (!scrolled->IsScrollbarShown(orient))
        return false;
    const bool across = orient == wxHORIZONTAL;
    const int hidden = across ? window->GetVirtualSize().x - window->GetClientSize().x
                              : window->GetVirtualSize().y - window->GetClientSize().y;
    const wxWindow* top = wxGetTopLevelParent(window);
    const int display = wxDisplay::GetFromWindow(top);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // Room for the window's frame and a little of the desktop around it.
    const int margin = 100;
    return across ? top->GetSize().x + hidden > area.width - margin : top->GetSize().y + hidden > area.height - margin;
}

// The area of the parent in which a child may lie, in the parent's client
// coordinates (which scrolled windows shift by their scroll position).
wxRect roomIn(wxWindow* parent)
{
    wxRect room(wxPoint(0, 0), parent->GetClientSize());
    // GTK's notebook has no window of its own: its pages report positions
    // in the notebook's parent's coordinates.
    if (dynamic_cast<wxBookCtrlBase*>(parent))
        room.Offset(parent->GetPosition());
    if (auto* scrolled = dynamic_cast<wxScrollHelper*>(parent)) {
        const wxPoint origin = scrolled->CalcScrolledPosition(wxPoint(0, 0));
        const wxSize virtualSize = parent->GetVirtualSize();
        if (mayScroll(parent, scrolled, wxHORIZONTAL)) {
            room.x = origin.x;
            room.width = std::max(room.width, virtualSize.x);
        }
        if (mayScroll(parent, scrolled, wxVERTICAL)) {
            room.y = origin.y;
            room.height = std::max(room.height, virtualSize.y);
        }
    }
    return room;
}

// The size below which the control cuts its text: labels, choices and check
// boxes need their best size; a text field scrolls its text sideways and
// needs only the height of a line with its frame.
wxSize neededFor(wxWindow* window)
{
    if (dynamic_cast<wxTextCtrl*>(window))
        return wxSize(0, window->GetCharHeight() + 6);
    if (dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxChoice*>(window) || dynamic_cast<wxCheckBox*>(window))
        return window->GetBestSize();
    return wxSize(0, 0);
}

void check(wxWindow* parent, const std::string& path, std::vector<std::string>& found)
{
    auto* frame = dynamic_cast<wxFrame*>(parent);
    const wxRect room = roomIn(parent);
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        const std::string where = path + " > " + describe(child);
        const bool frameBar = frame && (child == frame->GetStatusBar() || child == static_cast<wxWindow*>(frame->GetToolBar()));
        const wxRect rect = child->GetRect();
        if (!frameBar && !room.Contains(rect))
            found.push_back(where + ": " + text(rect) + " outside " + text(room));
        const wxSize needed = neededFor(child);
        const wxSize shown = child->GetSize();
        if (shown.x < needed.x || shown.y < needed.y) {
            found.push_back(where + ": " + std::to_string(shown.x) + "x" + std::to_string(shown.y) +
                            " smaller than its text needs, " + std::to_string(needed.x) + "x" +
                            std::to_string(needed.y));
        }
        check(child, where, found);
    }
}

} // namespace

std::vector<std::string> clippedChildren(wxWindow* top)
{
    std::vector<std::string> found;
    check(top, describe(top), found);
    return found;
}

} // namespace tarvik::test
