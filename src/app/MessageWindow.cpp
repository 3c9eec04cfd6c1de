#include "app/MessageWindow.h"

#include "engine/idle/HostGUITimer.h"
#include "engine/idle/GuiIdleList.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace tarvik::nodlet {

// The alert of one message, ticked by the GUI timer while it is up.
class MessageDialog : public wxDialog, public GuiIdleListener {
public:
    explicit MessageDialog(const UserMessages::Alert& alert)
        : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8(alert.title))
    {
        wxString text = wxString::FromUTF8(alert.text);
        if (text.empty() && !alert.text.empty())
            text = wxString(alert.text.c_str(), wxConvLocal);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticBitmap(this, wxID_ANY,
                                    wxArtProvider::GetBitmap(alert.style == UserMessages::Critical ? wxART_ERROR
                                                                                                   : wxART_INFORMATION,
                                                             wxART_MESSAGE_BOX)),
                 0, wxALL, 12);
        auto* texts = new wxBoxSizer(wxVERTICAL);
        auto* title = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(alert.title));
        title->SetFont(title->GetFont().Bold());
        texts->Add(title, 0, wxBOTTOM, 6);
        auto* body = new wxStaticText(this, wxID_ANY, text);
        body->Wrap(420);
        texts->Add(body, 0);
        row->Add(texts, 1, wxTOP | wxRIGHT | wxBOTTOM, 12);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->AddStretchSpacer();
        if (alert.withCancel)
            buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 8);
        ok_ = new wxButton(this, wxID_OK, "OK");
        ok_->SetDefault();
        buttons->Add(ok_, 0);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(row, 1, wxEXPAND);
        column->Add(buttons, 0, wxEXPAND | wxALL, 12);
        SetSizerAndFit(column);
        Centre();
        HostGUITimer* timer = HostGUITimer::existing();
        if (timer && timer->getGuiIdleList()) {
            timer->addGuiIdleListener(this);
            registered_ = true;
        }
    }
    ~MessageDialog() override
    {
        if (registered_)
            if (HostGUITimer* timer = HostGUITimer::existing())
                timer->removeGuiIdleListener(this);
    }

    void OnIdle(double elapsedMs) override
    {
        if (timeout_.tick(elapsedMs) && IsModal()) {
            wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
            press.SetEventObject(ok_);
            ok_->GetEventHandler()->ProcessEvent(press);
        }
    }

private:
    wxButton* ok_ = nullptr;
    AlertTimeout timeout_;
    bool registered_ = false;
};

} // namespace tarvik::nodlet

namespace tarvik {

bool showMessageWindow(const UserMessages::Alert& alert)
{
    nodlet::MessageDialog dialog(alert);
    return dialog.ShowModal() == wxID_OK;
}

} // namespace tarvik
