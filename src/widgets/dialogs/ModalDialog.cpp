/*
 * A dialog base that sizes itself to its sizer, centres itself on its display and turns Cancel and
 * OK keys into button clicks. fitToContents fits at once and arms a second fit for the next show.
 * Keys pass through onCharHook, which looks up the button by its stock id, so a dialog gets this
 * behaviour by using wxID_OK and wxID_CANCEL.
 */
#include "widgets/dialogs/ModalDialog.h"

#include "widgets/buttons/PButton.h"
#include "widgets/dialogs/DialogKeys.h"
#include "widgets/WindowHelpers.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(ModalDialog, wxDialog);

ModalDialog::ModalDialog() = default;

ModalDialog::ModalDialog(wxWindow* parent, const std::string& title, long style, InitialSize size)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition,
               size == ListSize ? wxSize(500, 500) : wxDefaultSize, style, "dialog")
{
    // The char hook sees a key before the focused child does, so Return works from inside a text
    // field too.
    Bind(wxEVT_CHAR_HOOK, &ModalDialog::onCharHook, this);
    Bind(wxEVT_SHOW, &ModalDialog::onShow, this);
}

void ModalDialog::fitToContents(bool centre)
{
    applyFit(centre);
    refitOnShow_ = true;
    centreOnShow_ = centre;
}

void ModalDialog::applyFit(bool centre)
{
    wxSizer* sizer = GetSizer();
    // Without a sizer there is nothing to measure, and the dialog is not centred either.
    if (!sizer)
        return;
    const wxSize fitting = sizer->GetMinSize();
    SetMinClientSize(fitting);
    SetClientSize(fitting);
    if (centre)
        centreOnScreen();
}

void ModalDialog::onShow(wxShowEvent& event)
{
    if (event.IsShown() && refitOnShow_) {
        // Cleared first, so one fitToContents call gives one refit; later shows keep the size the
        // user chose.
        refitOnShow_ = false;
        applyFit(centreOnShow_);
    }
    event.Skip();
}

void ModalDialog::centreOnScreen()
{
    Centre(wxBOTH);
    const wxPoint at = GetPosition();
    const int display = wxDisplay::GetFromWindow(this);
    // A window on no display falls back to display 0.
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    if (const int top = tarvik::centredTop(at.y, GetSize().y, area.y, area.height); top != at.y)
        Move(at.x, top);
}

void ModalDialog::onCharHook(wxKeyEvent& event)
{
    const tarvik::DialogKeys::Meaning meaning =
        tarvik::DialogKeys::classify(event.GetKeyCode(), event.ControlDown());
    if (meaning == tarvik::DialogKeys::None) {
        event.Skip();
        return;
    }
    const int id = meaning == tarvik::DialogKeys::Cancel ? wxID_CANCEL : wxID_OK;
    wxWindow* button = FindWindow(id);
    // A PButton is clicked through a wxEVT_MENU event, a wxButton through wxEVT_BUTTON.
    if (auto* owned = dynamic_cast<tarvik::PButton*>(button)) {
        wxCommandEvent click(wxEVT_MENU, id);
        click.SetEventObject(owned);
        click.SetInt(0);
        click.SetExtraLong(0);
        owned->GetEventHandler()->ProcessEvent(click);
        return;
    }
    // For a standard button only OK is clicked here; a Cancel key, or a missing button, falls
    // through to Skip and the toolkit's own handling.
    if (meaning == tarvik::DialogKeys::OK) {
        if (auto* standard = dynamic_cast<wxButton*>(button)) {
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(standard);
            standard->GetEventHandler()->ProcessEvent(click);
            return;
        }
    }
    event.Skip();
}
