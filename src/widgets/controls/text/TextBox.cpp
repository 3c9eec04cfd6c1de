#include "widgets/controls/text/TextBox.h"

#include "widgets/GuiFonts.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/menuitem.h>

wxDEFINE_EVENT(EVT_TEXTBOX_FOCUS_LOST, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TextBox, wxTextCtrl);

namespace {
wxMenuItem* pasteItem = nullptr;
} // namespace

TextBox::TextBox() = default;

TextBox::TextBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, wxDefaultPosition, size, style, wxDefaultValidator, "text")
{
    SetFont(tarvik::GuiFonts::smallSystemFont());
    Bind(wxEVT_SET_FOCUS, &TextBox::onSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &TextBox::onKillFocus, this);
    Bind(wxEVT_CHAR_HOOK, &TextBox::onCharHook, this);
}

void TextBox::fitText(const wxString& widest)
{
    widest_ = widest;
    InvalidateBestSize();
}

wxSize TextBox::DoGetBestSize() const
{
    wxSize best = wxTextCtrl::DoGetBestSize();
    if (!widest_.empty())
        best.x = std::max(best.x, GetSizeFromTextSize(GetTextExtent(widest_).x).x);
    return best;
}

void TextBox::setPasteMenuItem(wxMenuItem* item)
{
    pasteItem = item;
}

wxMenuItem* TextBox::pasteMenuItem()
{
    return pasteItem;
}

void TextBox::onSetFocus(wxFocusEvent& event)
{
    if (pasteItem)
        pasteItem->SetAccel(nullptr);
    event.Skip();
}

void TextBox::onCharHook(wxKeyEvent& event)
{
    // A window's own shortcut table (the main window's holds the patch's
    // Paste) would take Ctrl+V before the field sees it.
    if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'V' && IsEditable()) {
        Paste();
        return;
    }
    event.Skip();
}

void TextBox::onKillFocus(wxFocusEvent& event)
{
    wxCommandEvent lost(EVT_TEXTBOX_FOCUS_LOST, GetId());
    lost.SetEventObject(this);
    lost.SetString(GetValue());
    GetEventHandler()->ProcessEvent(lost);
    if (pasteItem) {
        wxAcceleratorEntry paste(wxACCEL_CTRL, 'V');
        pasteItem->SetAccel(&paste);
    }
    event.Skip();
}
