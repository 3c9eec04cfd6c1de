#include "app/MessageWindow.h"

#include "engine/idle/HostGUITimer.h"
#include "engine/idle/GuiIdleList.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace tarvik::nodlet {

namespace {

// The longest head of word (at least one character) that fits width; a cut
// just after a '/' is taken when one falls in its second half.
size_t fittingHead(wxWindow* window, const wxString& word, int width)
{
    size_t low = 1, high = word.length();
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        if (window->GetTextExtent(word.Left(mid)).x <= width)
            low = mid;
        else
            high = mid - 1;
    }
    const size_t slash = word.Left(low).find_last_of('/');
    return slash != wxString::npos && slash + 1 > low / 2 && slash + 1 < word.length() ? slash + 1 : low;
}

// The text in lines no wider than width: broken at spaces, and inside a
// word (a long path) that is wider on its own.
wxString wrapToWidth(wxWindow* window, const wxString& text, int width)
{
    wxString out;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString line;
        for (wxString word : wxSplit(paragraph, ' ', '\0')) {
            const wxString joined = line.empty() ? word : line + " " + word;
            if (window->GetTextExtent(joined).x <= width) {
                line = joined;
                continue;
            }
            if (!line.empty())
                out += line + "\n";
            while (word.length() > 1 && window->GetTextExtent(word).x > width) {
                const size_t head = fittingHead(window, word, width);
                out += word.Left(head) + "\n";
                word = word.Mid(head);
            }
            line = word;
        }
        out += line + "\n";
    }
    out.RemoveLast();
    return out;
}

// The text's width: 420 pixels, less where the screen is narrow.
int messageTextWidth()
{
    const int screen = wxDisplay(0u).GetClientArea().width;
    return std::max(120, std::min(420, screen - 160));
}

} // namespace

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
        auto* body = new wxStaticText(this, wxID_ANY, wxString());
        body->SetLabel(wrapToWidth(body, text, messageTextWidth()));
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
