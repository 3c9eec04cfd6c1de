/*
 * Turns mouse events on a label, and on the parent around it, into a hand cursor and into the
 * opening of the address. Presses go to open(), which recolours the label and checks the address
 * before handing it on. Motion over the label ends in onEnter and motion over the parent in
 * onLeave, with hovering_ as their shared state. The constructor also binds handlers on the
 * parent, which the destructor takes back.
 */
#include "widgets/controls/text/wxHyperLink.h"

#include "platform/launcher/PLauncher.h"
#include "util/Log.h"
#include "widgets/GuiFonts.h"
#include "widgets/controls/parameter/LinkAddress.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxHyperLink, wxStaticText);

wxHyperLink::wxHyperLink() = default;

wxHyperLink::wxHyperLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& address)
    : wxStaticText(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, "HyperLink")
    , url(address)
    , handCursor(wxCURSOR_HAND)
    , linkColour("BLUE")
    , visitedColour("PURPLE")
{
    SetForegroundColour(linkColour);
    if (!url.empty()) {
        wxFont font(wxFontInfo(GetFont().GetPointSize()).FaceName(tarvik::GuiFonts::kControlFace).Underlined());
        SetFont(font);
    }
    backgroundColour = GetBackgroundColour();
    Bind(wxEVT_ENTER_WINDOW, &wxHyperLink::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxHyperLink::onLeave, this);
    Bind(wxEVT_LEFT_DOWN, &wxHyperLink::onClick, this);
    // The second press of a quick pair arrives as a double-click event, not as a press, so it
    // needs its own binding.
    Bind(wxEVT_LEFT_DCLICK, &wxHyperLink::onClick, this);
    Bind(wxEVT_MOTION, &wxHyperLink::onMotion, this);
    parent->Bind(wxEVT_MOTION, &wxHyperLink::onParentMouse, this);
    parent->Bind(wxEVT_LEAVE_WINDOW, &wxHyperLink::onParentMouse, this);
}

wxHyperLink::~wxHyperLink()
{
    // A parent that outlives the label would otherwise go on calling handlers of a destroyed
    // object.
    if (wxWindow* parent = GetParent()) {
        parent->Unbind(wxEVT_MOTION, &wxHyperLink::onParentMouse, this);
        parent->Unbind(wxEVT_LEAVE_WINDOW, &wxHyperLink::onParentMouse, this);
    }
}

bool wxHyperLink::open()
{
    if (url.empty())
        return false;
    // The label counts as visited before the address is checked, so a refused address turns it
    // purple as well.
    visited = true;
    SetForegroundColour(visitedColour);
    SetBackgroundColour(backgroundColour);
    Refresh();
    const std::string address(url.utf8_str());
    if (!tarvik::LinkAddress::isOpenable(address)) {
        tarvik::Log::error("wxHyperLink: not opening %s (only web and mail addresses are opened)", address.c_str());
        return false;
    }
    return tarvik::POpenUrl(address.c_str());
}

void wxHyperLink::onEnter(wxMouseEvent&)
{
    // Motion events come in a stream; the flag lets the first one set the cursor and drops the
    // rest.
    if (url.empty() || hovering_)
        return;
    hovering_ = true;
    SetCursor(handCursor);
    Refresh();
}

void wxHyperLink::onLeave(wxMouseEvent&)
{
    if (url.empty() || !hovering_)
        return;
    hovering_ = false;
    SetCursor(wxNullCursor);
    Refresh();
}

void wxHyperLink::onMotion(wxMouseEvent& event)
{
    onEnter(event);
    event.Skip();
}

void wxHyperLink::onParentMouse(wxMouseEvent& event)
{
    onLeave(event);
    event.Skip();
}

void wxHyperLink::onClick(wxMouseEvent&)
{
    open();
}
