/*
 * Builds the top-level frame, fills it with a Patchbay canvas and registers that canvas with the
 * instance. The first idle event after a drawn frame centres the patch, once. Closing clears the
 * instance's canvas pointer before the frame is destroyed, so the instance must still exist then.
 */
#include "app/StartupWindow.h"

#include "editor/canvas/Patchbay.h"
#include "editor/canvas/Scene.h"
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
        // When wxWidgets sends idle events only to windows that ask for them, this style is what
        // lets onIdle run.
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
        Bind(wxEVT_IDLE, &StartupFrame::onIdle, this);
    }

private:
    // Once the canvas has drawn (its scene exists then), the patch is moved
    // to the middle of the view.
    void onIdle(wxIdleEvent& event)
    {
        event.Skip();
        if (centred_ || canvas_->framesDrawn() < 1)
            return;
        // Set before the scene is looked at, so an empty patch uses up the one attempt and content
        // added later is not moved.
        centred_ = true;
        if (Scene* scene = canvas_->getScene(); scene && !scene->getChildren().empty()) {
            const Scene::Bounds b = scene->computeContentBounds();
            // Content from x 100 to 500 gives -300, the negated middle.
            scene->position.x = float(-(b.minX + b.maxX) / 2.0);
            scene->position.y = float(-(b.minY + b.maxY) / 2.0);
            canvas_->requestRedraw();
        }
    }

    void onClose(wxCloseEvent& event)
    {
        // The canvas goes with the frame; the instance must not reach it.
        instance_->setCanvas(nullptr);
        // Skipping passes the event on to the default wxWidgets handler, which destroys the frame.
        event.Skip();
    }

    NodletInstance* instance_;
    Patchbay* canvas_ = nullptr;
    bool centred_ = false;
};

} // namespace

wxFrame* makeStartupWindow(NodletInstance* instance, const std::string& title)
{
    return new StartupFrame(instance, title);
}

} // namespace tarvik
