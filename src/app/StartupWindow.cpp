#include "app/StartupWindow.h"

#include "editor/canvas/Patchbay.h"
#include "engine/NodletInstance.h"
#include "document/NodletDocument.h"
#include "model/groups/NodletGroup.h"

#include <wx/frame.h>
#include <wx/sizer.h>

namespace tarvik {

namespace {

class StartupFrame : public wxFrame {
public:
    StartupFrame(NodletInstance* instance, const std::string& title)
        : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), wxPoint(305, 25), wxSize(900, 640),
                  wxDEFAULT_FRAME_STYLE, "TopFrame"),
          instance_(instance)
    {
        SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
        NodletGroup* root = nullptr;
        if (auto* document = dynamic_cast<NodletDocument*>(instance->getDocument()))
            root = document->getRoot();
        canvas_ = new Patchbay(instance, root, this, wxID_ANY, wxDefaultPosition, wxDefaultSize, -1);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas_, 1, wxEXPAND);
        SetSizer(sizer);
        instance->setCanvas(canvas_);
        Bind(wxEVT_CLOSE_WINDOW, &StartupFrame::onClose, this);
    }

private:
    void onClose(wxCloseEvent& event)
    {
        // The canvas goes with the frame; the instance must not reach it.
        instance_->setCanvas(nullptr);
        event.Skip();
    }

    NodletInstance* instance_;
    Patchbay* canvas_ = nullptr;
};

} // namespace

wxFrame* makeStartupWindow(NodletInstance* instance, const std::string& title)
{
    return new StartupFrame(instance, title);
}

} // namespace tarvik
