#include "widgets/controls/text/TextBox.h"

#include "widgets/GuiFonts.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/menuitem.h>

#include <gtk/gtk.h>

wxDEFINE_EVENT(EVT_TEXTBOX_FOCUS_LOST, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TextBox, wxTextCtrl);

namespace {
wxMenuItem* pasteItem = nullptr;

// The toolkit's default text width of a field.
constexpr int kDefaultTextWidth = 80;

// The room a one-line field takes besides its text, from its style: the
// frame and padding both sides, and the padding once more as the slack the
// toolkit's own measure gives a roomy field. That measure reads where the
// text lies in the field as it is laid out now: in a field narrower than
// its text, scrolled, that is left of the frame, and a box measured then
// came out a fraction of its value wide.
int frameWidth(GtkWidget* entry)
{
    GtkStyleContext* style = gtk_widget_get_style_context(entry);
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder padding{}, border{};
    gtk_style_context_get_padding(style, state, &padding);
    gtk_style_context_get_border(style, state, &border);
    return border.left + border.right + 2 * padding.left + padding.right;
}
} // namespace

TextBox::TextBox() = default;

TextBox::TextBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, wxDefaultPosition, size, style, wxDefaultValidator, "text")
{
    SetFont(tarvik::GuiFonts::smallSystemFont());
    Bind(wxEVT_SET_FOCUS, &TextBox::onSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &TextBox::onKillFocus, this);
    Bind(wxEVT_CHAR_HOOK, &TextBox::onCharHook, this);
    Bind(wxEVT_TEXT, &TextBox::onText, this);
    shown_ = GetValue();
}

void TextBox::fitText(const wxString& widest)
{
    widest_ = widest;
    InvalidateBestSize();
}

wxSize TextBox::DoGetBestSize() const
{
    wxSize best = wxTextCtrl::DoGetBestSize();
    GtkWidget* entry = GetHandle();
    if (IsMultiLine() || !entry || !GTK_IS_ENTRY(entry))
        return best;
    const int text = widest_.empty() ? kDefaultTextWidth : std::max(kDefaultTextWidth, GetTextExtent(widest_).x);
    best.x = text + frameWidth(entry);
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
    // edit keys) would take these keys before the field sees them.
    const int modifiers = event.GetModifiers();
    const int key = event.GetKeyCode();
    if (modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) && key == 'Z') {
        Redo();
        return;
    }
    if (modifiers != wxMOD_CONTROL) {
        event.Skip();
        return;
    }
    switch (key) {
    case 'A':
        SelectAll();
        return;
    case 'C':
        Copy();
        return;
    case 'X':
        if (IsEditable())
            Cut();
        return;
    case 'V':
        if (IsEditable())
            Paste();
        return;
    case 'Z':
        Undo();
        return;
    case 'Y':
        Redo();
        return;
    default:
        event.Skip();
    }
}

void TextBox::onText(wxCommandEvent& event)
{
    event.Skip();
    const wxString now = GetValue();
    if (stepping_ || now == shown_) {
        shown_ = now;
        return;
    }
    if (HasFocus()) {
        // A long text area typed into for long keeps only its recent steps.
        constexpr size_t kSteps = 100;
        if (undo_.size() == kSteps)
            undo_.erase(undo_.begin());
        undo_.push_back(shown_);
        redo_.clear();
    } else {
        undo_.clear();
        redo_.clear();
    }
    shown_ = now;
}

void TextBox::step(std::vector<wxString>& from, std::vector<wxString>& to)
{
    if (from.empty() || !IsEditable())
        return;
    to.push_back(GetValue());
    const wxString text = from.back();
    from.pop_back();
    // Set through the toolkit so that owners hear of the change.
    stepping_ = true;
    SetValue(text);
    stepping_ = false;
    shown_ = text;
    SetInsertionPointEnd();
}

void TextBox::Undo()
{
    step(undo_, redo_);
}

void TextBox::Redo()
{
    step(redo_, undo_);
}

bool TextBox::CanUndo() const
{
    return !undo_.empty() && IsEditable();
}

bool TextBox::CanRedo() const
{
    return !redo_.empty() && IsEditable();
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
