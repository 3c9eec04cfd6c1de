/*
 * Hosts the plug-in's own editor in a panel below the button rows and sizes the frame around it. A
 * size that is measured, requested or kept while the rows change goes through sizeView, which
 * wraps the rows, sets the client area and places the panel. Keys go from onKey through VSTKey to
 * the module. The panel has to outlive the editor inside it, so the destructor tells the module
 * first and leaves the child windows to the base class.
 */
#include "widgets/plugins/vst2/VSTGui2.h"

#include "hosts/common/PluginEditorGeometry.h"
#include "hosts/vst2/NodletVST.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/plugins/common/EditorFrameStyle.h"
#include "widgets/plugins/common/PluginEditorPanel.h"
#include "widgets/plugins/common/X11EditorErrors.h"
#include "widgets/plugins/vst2/VSTKeyMap.h"

#include <wx/sizer.h>

#include <algorithm>

namespace tarvik {

VSTGui2::VSTGui2(NodletVST* module, wxWindow* parent, const VSTWindowFactories::EditorFrame& frame)
    : VSTWindowFrame(module, parent, wxPoint(frame.x, frame.y), wxSize(frame.width, frame.height),
                     EditorFrameStyle::of(frame, parent), PluginBarId, ModuleBarId)
{
    SetTitle(wxString::FromUTF8(frame.title));
    // Id 206 is the editor panel's here.
    getSyncLabel()->SetId(wxID_ANY);
    SetSizer(mainSizer_);
    mainSizer_->Layout();
    // The rows only; the panel lies outside the sizer, below them.
    editorPanel_ = new PluginEditorPanel(this, EditorPanelId, wxPoint(0, PluginEditorGeometry::kViewTop),
                                         wxSize(frame.width, frame.height));
    sizeView(frame.width, frame.height);
    // Key events do not travel up to a parent window, so the frame and the panel each need the
    // handlers.
    for (wxWindow* target : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(editorPanel_)}) {
        target->Bind(wxEVT_KEY_DOWN, &VSTGui2::onKey, this);
        target->Bind(wxEVT_KEY_UP, &VSTGui2::onKey, this);
    }
}

VSTGui2::~VSTGui2()
{
    closing_ = true;
    // Only the position is kept; width and height go in as zero, since the size follows the
    // plug-in's view.
    NodletRect last{static_cast<float>(GetPosition().x), static_cast<float>(GetPosition().y), 0.0f, 0.0f};
    module_->setGUIGeometry(last);
    // Another window may be the listener by now, so only our own entry is cleared.
    if (module_->getLearnListener() == static_cast<VSTGUIBase*>(this))
        module_->setLearnListener(nullptr);
    // The plug-in's editor closes while the panel it lives in still exists.
    module_->editorWindowClosed();
}

bool VSTGui2::setGeometry(const NodletRect& rect)
{
    if (VSTWindowFrame::setGeometry(rect))
        return true;
    if (rect.w > 0.0f && rect.h > 0.0f)
        SetSize(wxDefaultCoord, wxDefaultCoord, static_cast<int>(rect.w), static_cast<int>(rect.h), wxSIZE_AUTO);
    // False even when the size was taken: the rectangle as a whole was not accepted.
    return false;
}

void VSTGui2::parameterChanged(int id)
{
    if (id < 0)
        VSTWindowFrame::parameterChanged(id);
}

void VSTGui2::OnIdle(double elapsedMs)
{
    VSTWindowFrame::OnIdle(elapsedMs);
    X11EditorErrors::reassert();
}

uintptr_t VSTGui2::editorParent()
{
    return editorPanel_->nativeWindowId();
}

void VSTGui2::sizeView(int width, int height)
{
    const EditorFrameLayout::Layout layout = wrapRows(width, height);
    SetClientSize(layout.clientWidth, layout.clientHeight);
    // The sizer does not manage the panel, so it is moved by hand below the rows whenever their
    // height changes.
    editorPanel_->SetSize(0, layout.viewTop, width, height);
    stretchRows(layout.clientWidth);
}

void VSTGui2::fitToView(int fallbackWidth, int fallbackHeight)
{
    X11EditorErrors::reassert();
    int width = 0;
    int height = 0;
    // One bad side discards both: a view of 0 by 300 with a fallback of 400 by 200 gives 400 by
    // 200.
    if (!editorPanel_->viewSize(width, height) || width <= 0 || height <= 0) {
        width = fallbackWidth;
        height = fallbackHeight;
    }
    sizeView(PluginEditorGeometry::boundSide(width), PluginEditorGeometry::boundSide(height));
}

void VSTGui2::sizeToRequest(int width, int height)
{
    sizeView(width, height);
}

void VSTGui2::refitRows()
{
    // The panel's present size stands for the view's, so the editor keeps its size while the rows
    // change.
    const wxSize view = editorPanel_->GetSize();
    sizeView(view.x, view.y);
}

void VSTGui2::place(const NodletRect& saved)
{
    placeFrame(saved);
}

void VSTGui2::editorSize(int& width, int& height)
{
    const wxSize size = editorPanel_->GetSize();
    width = size.x;
    height = size.y;
}

void VSTGui2::learnTargets(bool learning)
{
    module_->setLearnListener(learning ? static_cast<VSTGUIBase*>(this) : nullptr);
}

void VSTGui2::onKey(wxKeyEvent& event)
{
    const VSTKey key =
        VSTKey::fromToolkit(event.GetKeyCode(), event.ControlDown(), event.ShiftDown(), event.AltDown());
    module_->sendEditKey(event.GetEventType() == wxEVT_KEY_DOWN, key.index, key.value, key.modifier);
}

} // namespace tarvik
