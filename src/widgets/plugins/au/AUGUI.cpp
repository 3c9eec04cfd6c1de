/*
 * Hosts an Audio Unit's editor in a floating frame: preset and module rows on top, and below them
 * either the unit's own X11 view or a generic parameter view. open builds the frame, embeds the
 * view, registers for idle calls and places the window, in that order. From then on OnIdle does
 * the recurring work: it drains the ids queued by queueParameterChange, refreshes the view and
 * follows size changes of the unit's view. Closing by the user and closing by the module both go
 * through detach, which cuts the ties to the module once and clears module_.
 */
#include "widgets/plugins/au/AUGUI.h"

#include "hosts/au/NodletAU.h"
#include "hosts/common/PluginEditorGeometry.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "platform/au/PAUTypes.h"
#include "platform/au/PAUUnit.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/plugins/common/PluginEditorPanel.h"
#include "widgets/plugins/common/X11EditorErrors.h"
#include "widgets/windows/FloatingFrames.h"

#include <wx/intl.h>
#include <wx/menu.h>

#include <algorithm>
#include <utility>

namespace tarvik {

void AUGUI::registerMaker()
{
    NodletAU::setWindowMaker([](NodletAU& module, WindowHandle* parent) -> AUWindow* {
        return open(module, reinterpret_cast<wxWindow*>(parent));
    });
}

// Both settings count as off when they are not stored. Floating also needs a parent, since
// wxFRAME_FLOAT_ON_PARENT is not valid without one.
long AUGUI::frameStyle(wxWindow* parent)
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    int32_t manualResize = 0;
    readConfigIntValue("UI.hostedPluginWindowManualResize", manualResize);
    long style = wxCAPTION | wxCLOSE_BOX | wxMINIMIZE_BOX | wxSYSTEM_MENU | wxCLIP_CHILDREN | wxFRAME_NO_TASKBAR;
    if (manualResize == 1)
        style |= wxMAXIMIZE_BOX | wxRESIZE_BORDER;
    if (floatOnParent == 1 && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    return style;
}

AUGUI* AUGUI::open(NodletAU& module, wxWindow* parent)
{
    const NodletRect saved = module.getGUIGeometry();
    auto* window = new AUGUI(&module, parent, wxString::FromUTF8(module.getName()),
                             wxPoint(static_cast<int>(saved.x), static_cast<int>(saved.y)), frameStyle(parent));
    // A failed view is only logged; the frame still opens with its rows and is returned to the
    // caller.
    if (!window->embedView())
        Log::error("failed to load UI for : %s", module.getName().c_str());
    // Registered after the view is embedded, so idle calls start on a window whose view is already
    // set up.
    if (NodletContext* context = module.getContext())
        context->addGuiIdleListener(window);
    window->place();
    return window;
}

AUGUI::AUGUI(NodletAU* module, wxWindow* parent, const wxString& title, const wxPoint& position, long style)
    : module_(module)
{
    // The 100 by 100 size is provisional; resizeToView sets the real one once the view's size is
    // known.
    Create(parent, wxID_ANY, title, position, wxSize(100, 100), style, "frame");
    RowLook look;
    look.presetRowId = 0;
    look.moduleRowId = 0;
    look.presetLearnable = false;
    buildRows(module, look, [this](PToolBar* row) {
        presetButton_ = new PPullUpButton(row, PresetButtonId, wxSize(150, 22), wxEmptyString);
        return presetButton_;
    });
    SetSizer(mainSizer_);
    mainSizer_->SetSizeHints(this);

    presetButton_->Enable(false);
    getPresetRenameButton()->Enable(false);
    getLoadButton()->Enable(false);

    Bind(wxEVT_CLOSE_WINDOW, &AUGUI::onClose, this);
    bindMove();

    FloatingFrames::add(this);
    remembered = {static_cast<float>(GetPosition().x), static_cast<float>(GetPosition().y),
                  static_cast<float>(GetSize().x), static_cast<float>(GetSize().y)};
}

// detach does nothing if a close already ran it. The button is a child window and outlives this
// body, so its menu pointer is cleared before the menu is deleted.
AUGUI::~AUGUI()
{
    detach(true);
    if (presetButton_)
        presetButton_->menu = nullptr;
    delete presetMenu_;
    presetMenu_ = nullptr;
}

// Runs its work once; the flag is set first, so a nested or later call returns at once. module_ is
// needed by the steps in between and is therefore cleared last. tellModule is false when the
// module itself is closing the window and needs no notice.
void AUGUI::detach(bool tellModule)
{
    if (detached_)
        return;
    detached_ = true;
    FloatingFrames::remove(this);
    if (!module_)
        return;
    rememberClosedAt();
    // The unit's view goes while the panel it lives in still exists.
    if (ownView_) {
        if (PAUUnit* unit = module_->getUnit()) {
            au::PAUX11View none;
            unit->setProperty(au::kPropertyX11View, au::kScopeGlobal, 0, &none, sizeof none);
        }
        ownView_ = false;
    }
    if (NodletContext* context = module_->getContext())
        context->removeGuiIdleListener(this);
    releaseModule();
    // Another window may have become the learn target since, so the callback is cleared only if it
    // is still this one.
    if (module_->getLearnCallback() == this)
        module_->setLearnCallback(nullptr);
    if (tellModule && module_->getAUWindow() == this)
        module_->windowClosed();
    module_ = nullptr;
}

int AUGUI::viewTop() const
{
    return PluginEditorGeometry::viewTopFor(GetSizer()->GetMinSize().y);
}

int AUGUI::rowsWidth() const
{
    return std::max(presetRow_->GetBestSize().x, moduleRow_->GetBestSize().x);
}

// Once a view size is known, the whole frame is laid out again around it, because a change in the
// rows can move the view's top edge. Before that only the rows are fitted.
void AUGUI::refitRows()
{
    if (viewWidth_ > 0 && viewHeight_ > 0) {
        resizeToView(viewWidth_, viewHeight_);
        return;
    }
    presetRow_->fitToRow();
    moduleRow_->fitToRow();
    Layout();
}

// A unit that answers for the X11 view property gets a native panel, and false comes back if that
// panel has no window id or the unit refuses it. Other units get the generic view, which returns
// true.
bool AUGUI::embedView()
{
    PAUUnit* unit = module_->getUnit();
    uint32_t size = 0;
    bool writable = false;
    if (unit && unit->getPropertyInfo(au::kPropertyX11View, au::kScopeGlobal, 0, &size, &writable) == au::kNoErr) {
        // A unit that declares its own view gets no generic one when its
        // view fails.
        editorPanel_ = new PluginEditorPanel(this, wxID_ANY, wxPoint(0, viewTop()), wxSize(500, 500));
        viewPanel_ = editorPanel_;
        au::PAUX11View request;
        request.parentWindow = editorPanel_->nativeWindowId();
        if (request.parentWindow == 0 ||
            unit->setProperty(au::kPropertyX11View, au::kScopeGlobal, 0, &request, sizeof request) != au::kNoErr)
            return false;
        // From here on detach has to take the view back, and OnIdle follows its size.
        ownView_ = true;
        X11EditorErrors::reassert();
        au::PAUX11View answer;
        uint32_t bytes = sizeof answer;
        int width = 0;
        int height = 0;
        if (unit->getProperty(au::kPropertyX11View, au::kScopeGlobal, 0, &answer, &bytes) == au::kNoErr &&
            bytes == sizeof answer) {
            // The sides are unsigned, so they are capped before the cast: 4294967295 becomes
            // 2147483647 instead of a negative number.
            width = static_cast<int>(std::min<uint32_t>(answer.width, INT32_MAX));
            height = static_cast<int>(std::min<uint32_t>(answer.height, INT32_MAX));
        }
        // Without a usable answer from the unit, the size is taken from the view in the panel.
        if (width <= 0 || height <= 0)
            editorPanel_->viewSize(width, height);
        resizeToView(PluginEditorGeometry::boundSide(width), PluginEditorGeometry::boundSide(height));
        return true;
    }
    auto* panel = new wxPanel(this, wxID_ANY, wxPoint(0, viewTop()), wxSize(500, 500), wxTAB_TRAVERSAL | wxNO_BORDER,
                              "panel");
    viewPanel_ = panel;
    genericView_ = new GUIGeneric(module_, panel);
    // The generic view takes the rows' width when it is narrower, and room
    // for the scroll bars its scroll area may show.
    const wxSize best = genericView_->GetBestSize();
    resizeToView(std::max(best.x + kScrollBarRoom, rowsWidth()), best.y + kScrollBarRoom);
    return true;
}

// Sizes the frame around the view and the rows above it. resizing_ stops a nested call, from here
// or from followView, while the steps below change window sizes. The stored width and height are
// what followView compares against.
void AUGUI::resizeToView(int width, int height)
{
    if (resizing_ || !viewPanel_)
        return;
    resizing_ = true;
    viewWidth_ = width;
    viewHeight_ = height;
    // The position is read before the size changes and restored afterwards, so the frame stays
    // where the user put it.
    const wxPoint at = GetPosition();
    const EditorFrameLayout::Layout layout = wrapRows(width, height);
    const int frameWidth = layout.clientWidth;
    // Lifts the earlier minimum size, which would otherwise keep the frame from shrinking to a
    // smaller view.
    SetMinSize(wxDefaultSize);
    // The client area's size: a window manager's title bar is added outside
    // it and never covers the view.
    SetClientSize(frameWidth, layout.clientHeight);
    Move(at);
    viewPanel_->SetSize(0, layout.viewTop, width, height);
    if (genericView_)
        genericView_->SetSize(0, 0, width, height);
    if (editorPanel_)
        editorPanel_->moveViewToOrigin();
    stretchRows(frameWidth);
    resizing_ = false;
}

// Called on idle to notice a unit that resized its own view. The measured sides are bounded before
// the comparison, as embedView bounds them; comparing raw values would resize again on each tick
// for a view beyond the bounds.
void AUGUI::followView()
{
    if (!ownView_ || !editorPanel_ || resizing_)
        return;
    int width = 0;
    int height = 0;
    if (!editorPanel_->viewSize(width, height) || width <= 0 || height <= 0)
        return;
    width = PluginEditorGeometry::boundSide(width);
    height = PluginEditorGeometry::boundSide(height);
    if (width != viewWidth_ || height != viewHeight_)
        resizeToView(width, height);
}

void AUGUI::place()
{
    if (!module_)
        return;
    placeFrame(module_->getGUIGeometry());
}

// Only touches changedIds_, so it can be called off the GUI thread; the widgets are updated later
// in OnIdle.
void AUGUI::queueParameterChange(int32_t id)
{
    changedIds_.queue(id);
}

void AUGUI::closeForModule()
{
    // The module goes: nothing may call back into it, and the generic view
    // that points at its parameters goes now rather than with the frame.
    detach(false);
    Hide();
    if (genericView_) {
        genericView_->Destroy();
        genericView_ = nullptr;
    }
    Destroy();
}

void AUGUI::OnIdle(double elapsedMs)
{
    if (!module_)
        return;
    if (changedIds_.pending() || refreshAll_) {
        std::set<int32_t> ids;
        bool all = false;
        // If the lock is busy, the ids left behind stay pending and are picked up on a later tick.
        changedIds_.take(ids, all);
        // Negative ids are refreshed here one by one; refreshView passes on the others.
        for (int32_t id : ids)
            if (id < 0)
                refreshBuiltIn(id);
        refreshView(ids, all || std::exchange(refreshAll_, false));
    }
    if (genericView_)
        genericView_->guiIdle(elapsedMs);
    if (ownView_) {
        X11EditorErrors::reassert();
        followView();
    }
    pollLearn();
}

// Tells the generic view which parameters to redraw: ids -2, 3 and 7 become 3 and 7. With all set,
// the list comes from the module instead of ids. A unit's own view needs nothing from here.
void AUGUI::refreshView(const std::set<int32_t>& ids, bool all)
{
    if (!genericView_)
        return;
    std::set<int> moduleIds;
    if (all) {
        std::vector<Parameter*> parameters;
        module_->getParameters(parameters);
        for (Parameter* p : parameters)
            if (p->getId() >= 0)
                moduleIds.insert(p->getId());
    } else {
        for (int32_t id : ids)
            if (id >= 0)
                moduleIds.insert(id);
    }
    if (!moduleIds.empty())
        genericView_->parametersChanged(moduleIds);
}

void AUGUI::renamePreset()
{
    RenameDialog dialog(this, wxString::FromUTF8(presetLabel_));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string name = dialog.value.utf8_string();
    setPresetLabel(name);
    module_->renameUserPreset(name);
}

void AUGUI::onClose(wxCloseEvent&)
{
    // The module forgets the window before it goes, so nothing reaches a
    // frame that is being destroyed.
    detach(true);
    Destroy();
}

// Module and generic view are switched together, so both report to this window while learning and
// neither does afterwards.
void AUGUI::learnTargets(bool learning)
{
    if (!module_)
        return;
    module_->setLearnCallback(learning ? this : nullptr);
    if (genericView_)
        genericView_->setParameterUpdateCallback(learning ? this : nullptr);
}

void AUGUI::showLearnStatus(const std::string& text)
{
    // The window has no status line: the learn button tells what it learns.
    statusText_ = text;
    if (getLearnButton())
        getLearnButton()->SetToolTip(wxString::FromUTF8(text));
}

} // namespace tarvik
