/*
 * Hosts the OpenGL canvas of a patch: it owns the scene, the context and the menus, and decides
 * when a frame is drawn. Paint events, idle calls and the timers meet in paint_, which chooses
 * between skipping, replaying the kept frame and drawing anew. Context creation, OpenGL setup and
 * the first filling of the scene wait for the first paint that can do them. A long frame is drawn
 * in timed parts across several timer events, and the buffers are swapped only after the last
 * part, so state such as framePending_ has to outlive a single handler.
 */
#include "editor/canvas/patchbay/Patchbay.h"

#include "editor/canvas/Scene.h"
#include "editor/canvas/SceneFilling.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/canvas/patchbay/PatchbayDropTarget.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/NodletInstance.h"
#include "engine/idle/IntervalTimer.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <wx/accel.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

#include <GL/gl.h>

namespace tarvik {

namespace {

constexpr int kBlinkTimerId = 2001;
constexpr int kFramePartTimerId = 2002;

int32_t intSetting(const char* key, int32_t fallback)
{
    // Preset so that the fallback stands if the read does not write a value.
    int32_t value = fallback;
    readConfigIntValue(key, value);
    return value;
}

// Double-buffered RGB with 8 bits a colour, no alpha, an 8-bit depth buffer.
wxGLAttributes pixelFormat()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().MinRGBA(8, 8, 8, 0).Depth(8).EndList();
    // Falls back to the platform's default format when the display does not offer the preferred
    // one.
    if (wxGLCanvas::IsDisplaySupported(attributes))
        return attributes;
    wxGLAttributes fallback;
    fallback.PlatformDefaults().Defaults().EndList();
    return fallback;
}

// The result is always positive: a missing top-level window or a factor of zero or less gives 1.0.
double contentScaleOf(wxWindow* window)
{
    wxWindow* top = wxGetTopLevelParent(window);
    double scale = top ? top->GetContentScaleFactor() : 1.0;
    return scale > 0.0 ? scale : 1.0;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(Patchbay, wxGLCanvas)
    EVT_PAINT(Patchbay::onPaint)
    EVT_MENU_RANGE(1000, 29000, Patchbay::onNewNodlet)        // new module
    EVT_MENU_RANGE(31999, 59999, Patchbay::OnReplace)     // replace
    EVT_MENU(CanvasMenuIds::WorkerAssignment, Patchbay::onMPAssign)                  // worker assignment
    EVT_MENU_RANGE(CanvasMenuIds::WorkerFirst, CanvasMenuIds::WorkerLast, Patchbay::onMPAssign)     // worker assignment
    EVT_MENU(CanvasMenuIds::ReInit, Patchbay::OnReplace)                  // re-initialise
    EVT_MENU(CanvasMenuIds::ReplaceWithPaste, Patchbay::onReplaceWithPaste)                  // replace with paste
    EVT_MENU_RANGE(30000, 30999, Patchbay::onControlFromMIDI)     // control from MIDI
    EVT_MENU_RANGE(31000, 31500, Patchbay::onSync)     // sync
    EVT_MENU_RANGE(31501, 31600, Patchbay::onMIDIFeedback)     // MIDI feedback
    EVT_MENU_RANGE(31601, 31700, Patchbay::onSendToOSC)     // send to OSC
    EVT_MENU_RANGE(CanvasMenuIds::AlignLeft, CanvasMenuIds::DistributeVertically, Patchbay::onAlign)     // align
    EVT_MENU(CanvasMenuIds::Unsync, Patchbay::onSync)                  // unsync
    EVT_MENU(CanvasMenuIds::GroupSelection, Patchbay::onGroupSelection)                  // group selection
    EVT_MENU(CanvasMenuIds::SaveCurrentGroup, Patchbay::onSaveCurrentGroup)                  // save current group
    EVT_MENU(CanvasMenuIds::SaveSelectedGroup, Patchbay::onSaveSelectedGroup)                  // save selected group
    EVT_MENU(CanvasMenuIds::GroupProperties, Patchbay::onGroupProperties)                  // group properties
    EVT_MENU(CanvasMenuIds::CurrentGroupProperties, Patchbay::onCurrentGroupProperties)                  // current group properties
    EVT_MENU(CanvasMenuIds::SelectAll, Patchbay::onSelectAll)                  // select all
    EVT_MENU(CanvasMenuIds::Expand, Patchbay::onExpand)                  // expand
    EVT_MENU(CanvasMenuIds::ParentGroup, Patchbay::onParentGroup)                  // parent group
    EVT_MENU(CanvasMenuIds::GroupParameters, Patchbay::onGroupParameters)                  // group parameters
    EVT_MENU(CanvasMenuIds::PolyphonicAdapter, Patchbay::onPolyphonicAdapter)                  // polyphonic adapter
    EVT_MENU(CanvasMenuIds::DSPAdapter, Patchbay::onDSPAdapter)                  // DSP adapter
    EVT_MENU_RANGE(CanvasMenuIds::DSPAdapterRateFirst, CanvasMenuIds::DSPAdapterRateLast, Patchbay::onDSPAdapter)     // DSP adapter
    EVT_MENU(CanvasMenuIds::ChangeColour, Patchbay::onColour)                  // colour
    EVT_MENU(CanvasMenuIds::ResetColour, Patchbay::onColour)                  // colour
    EVT_MENU(CanvasMenuIds::LocateSource, Patchbay::onLocate)                  // locate in parameters
    EVT_MENU(CanvasMenuIds::LocateTarget, Patchbay::onLocate)                  // locate in parameters
    EVT_MENU_RANGE(31900, 31903, Patchbay::onProcessingMode)     // processing mode
    EVT_MENU_RANGE(CanvasMenuIds::Rename, CanvasMenuIds::Monitor, Patchbay::onEditCommand)     // edit commands
    EVT_RIGHT_UP(Patchbay::onMouse)
    EVT_RIGHT_DOWN(Patchbay::onMouse)
    EVT_SIZE(Patchbay::onSize)
    EVT_ERASE_BACKGROUND(Patchbay::onEraseBackground)
    EVT_LEFT_DOWN(Patchbay::onMouse)
    EVT_LEFT_UP(Patchbay::onMouse)
    EVT_MIDDLE_DOWN(Patchbay::onMouse)
    EVT_MIDDLE_UP(Patchbay::onMouse)
    EVT_MIDDLE_DCLICK(Patchbay::onMouse)
    EVT_MOTION(Patchbay::onMouse)
    EVT_MOUSEWHEEL(Patchbay::onMouse)
    EVT_LEFT_DCLICK(Patchbay::onMouse)
    EVT_MOUSE_CAPTURE_LOST(Patchbay::onCaptureLost)
    EVT_TIMER(kBlinkTimerId, Patchbay::onBlinkTimer)
    EVT_TIMER(kFramePartTimerId, Patchbay::continueFrame)
    EVT_MENU(CanvasMenuIds::HideAllWindows, Patchbay::onHideAllWindows)                  // hide all windows
wxEND_EVENT_TABLE()
// clang-format on

Patchbay::Patchbay(NodletInstance* instance, NodletGroup* group, wxWindow* parent, wxWindowID id,
                   const wxPoint& position, const wxSize& size, int tag)
    : wxGLCanvas(parent, pixelFormat(), id, position, size, 0, "Patchbay"), instance_(instance),
      currentGroup_(group), paint_(intSetting("GL.maxFPS", 30), hostSeconds),
      mouseGate_(CanvasPaintState::periodFor(intSetting("GL.maxMouseFPS", 30)), hostSeconds()),
      blinkTimer_(this, kBlinkTimerId), framePartTimer_(this, kFramePartTimerId), tag_(tag)
{
    Log::info("Patchbay::Patchbay in");
    backingScale_ = contentScaleOf(this);
    wheelAsZoom_ = intSetting("UI.mouseWheelAsZoom", 1) == 1;

    // The keys send the same command ids as the menu items, so the event table leads both to the
    // same handlers.
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_NORMAL, WXK_F2, CanvasMenuIds::Rename);
    keys[1].Set(wxACCEL_ALT, 'A', CanvasMenuIds::SelectAll);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));

    // Only the scene object is made here. Its OpenGL setup and contents follow in
    // paintWithContext, once a context exists.
    scene_ = new Scene(instance, group, *this);
    scene_->setScale(backingScale_);
    canvasMenu_.reset(buildCanvasMenu());
    moduleMenu_.reset(buildModuleMenu());
    SetFocus();
    // The phase flips every 300 ms, a full blink cycle of 600 ms. onBlinkTimer uses scene_ without
    // a check, so the scene is made first.
    blinkTimer_.Start(300);
    Factory::instance()->addListener(this);
    timedRefresh_ = intSetting("GL.timedRefresh", 0) == 1;
    Log::info("Patchbay::Patchbay %p", static_cast<void*>(this));
    if (instance_)
        instance_->addGuiIdleListener(this);
    // Tells wxWidgets that the paint handler covers the whole window, so that no background is
    // erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetDropTarget(new PatchbayDropTarget(this));
    installModuleActions();
}

Patchbay::~Patchbay()
{
    // wxWidgets requires a window to give up the mouse capture before it is destroyed.
    if (HasCapture())
        ReleaseMouse();
    // Made current before the scene is deleted, so that OpenGL calls made while it is torn down
    // have a context. The context itself is deleted last.
    if (context_ && IsShownOnScreen())
        SetCurrent(*context_);
    if (instance_) {
        // Both listener registrations end before the scene is deleted, so no idle or registry
        // callback arrives afterwards.
        instance_->removeGuiIdleListener(this);
        // The instance may already point to another canvas, whose registration must stay.
        if (instance_->getCanvas() == this)
            instance_->setCanvas(nullptr);
    }
    Factory::instance()->removeListener(this);
    delete scene_;
    scene_ = nullptr;
    canvasSubmenus_.clear();
    replaceSubmenus_.clear();
    canvasMenu_.reset();
    moduleMenu_.reset();
    blinkTimer_.Stop();
    framePartTimer_.Stop();
    currentGroup_ = nullptr;
    delete context_;
}

wxGLContext* Patchbay::createContext()
{
    // Drawing uses immediate mode and the matrix stacks, which a core profile lacks, so a
    // compatibility context is tried first and the default one second. The caller owns the result;
    // null means that both failed.
    wxGLContextAttrs compatibility;
    compatibility.PlatformDefaults().CompatibilityProfile().EndList();
    auto* context = new wxGLContext(this, nullptr, &compatibility);
    if (context->IsOK())
        return context;
    delete context;
    context = new wxGLContext(this);
    if (context->IsOK())
        return context;
    delete context;
    return nullptr;
}

bool Patchbay::makeCurrent()
{
    return context_ && SetCurrent(*context_);
}

void Patchbay::applySkin()
{
    if (scene_) {
        makeCurrent();
        scene_->initFonts();
        scene_->updateFromSkin();
    }
    requestRedraw();
}

void Patchbay::showSceneStatus(const std::string& text)
{
    // Without a main window link the text is dropped silently, as it is below when the top-level
    // window is no frame or has no status bar.
    if (!instance_ || !instance_->getMainWindowLink())
        return;
    auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame);
    if (frame && frame->GetStatusBar())
        frame->SetStatusText(wxString::FromUTF8(text), 0);
}

void Patchbay::requestRedraw()
{
    // The mark records that the scene's picture is out of date; a bare Refresh only asks for a
    // paint event.
    paint_.needsRedraw = true;
    Refresh(true);
}

void Patchbay::onPaint(wxPaintEvent&)
{
    // The frame being drawn in parts shows all once it is swapped; what was
    // asked meanwhile is asked again then.
    if (framePending_) {
        paintAskedDuringFrame_ = true;
        return;
    }
    bool requested = instance_ && instance_->getRedrawFlag() == 1;
    const Viewport& view = scene_->getViewport();
    // The size compared is the scene's viewport, so a frame kept before a resize does not count as
    // available.
    const CanvasPaintState::Paint paint = paint_.decide(requested, keptFrame_.holds(view.width, view.height));
    if (paint == CanvasPaintState::Paint::Skip)
        return;
    // In real time a frame waits for the gap between blocks. Offline the
    // blocks run back to back and there is no gap: the canvas paints beside
    // them (it reads only the scene; in real time, too, a block may start
    // while a frame is drawn).
    const bool processing = instance_ && instance_->getBlockRunning() == 1 && !instance_->isOffline();
    if (!processing && IsShownOnScreen()) {
        wxPaintDC dc(this);
        paintWithContext(paint == CanvasPaintState::Paint::Replay);
    }
    paint_.forcedRepaint = false;
}

void Patchbay::paintWithContext(bool replay)
{
    // Tried once only: a failure is logged a single time, and every later paint returns at the
    // next test.
    if (!contextTried_) {
        contextTried_ = true;
        context_ = createContext();
        if (!context_)
            Log::error("Patchbay: no OpenGL context could be made, the canvas stays blank");
    }
    if (!context_ || (instance_ && instance_->getLoading() > 0))
        return;
    makeCurrent();
    bool setUp = false;
    // Without a group the setup stays pending and a later paint tries again. The flag is cleared
    // only after the scene is filled, and from then on setGroup and onSize do their own part of
    // the work.
    if (paint_.glSetupPending) {
        if (!currentGroup_)
            return;
        scene_->initGL();
        populateScene();
        paint_.glSetupPending = false;
        wxSize size = GetClientSize();
        makeCurrent();
        scene_->setViewport(size.x, size.y);
        paint_.forcedRepaint = true;
        Refresh(true);
        size = GetClientSize();
        scene_->setViewport(size.x, size.y);
        setUp = true;
    }
    // The paint that did the setup always draws the scene, even if a replay was chosen.
    if (replay && !setUp) {
        keptFrame_.replay();
        ++framesReplayed_;
        showFrame();
        return;
    }
    if (!setUp) {
        // Taken before the frame is drawn: a request or a change that comes
        // while it is drawn asks for the next.
        if (instance_)
            instance_->takeRedrawRequest();
        paint_.needsRedraw = false;
    }
    // Stored in a member because finishFrame may run in a later timer event, where the local is
    // gone.
    frameIsSetUp_ = setUp;
    frameBegun_ = scene_->beginFrame();
    // If the time runs out, control goes back to the event loop and a one-shot timer resumes the
    // frame, which keeps the window responsive. When beginFrame returns false there are no parts
    // to draw and the frame is finished at once.
    if (frameBegun_ && !drawFramePart()) {
        framePending_ = true;
        framePartTimer_.StartOnce(1);
        return;
    }
    finishFrame();
}

bool Patchbay::drawFramePart()
{
    // The deadline is copied into the predicate, which tells drawSome to go on while time is left.
    // With framePartSeconds_ at 0.01, a part begun at 12.00 s stops being extended at 12.01 s.
    // True means that the frame is complete.
    const double until = hostSeconds() + framePartSeconds_;
    return scene_->drawSome([until] { return hostSeconds() < until; });
}

void Patchbay::continueFrame(wxTimerEvent&)
{
    // A timer event that was already queued can still arrive after onSize has given the frame up.
    if (!framePending_)
        return;
    // Other windows may have made their own context current since the last part, so this is
    // repeated for each part.
    if (!makeCurrent()) {
        // The window lost its drawable: the frame is drawn again when it can be.
        framePending_ = false;
        paint_.needsRedraw = true;
        return;
    }
    if (!drawFramePart()) {
        framePartTimer_.StartOnce(1);
        return;
    }
    framePending_ = false;
    finishFrame();
    // All paint events turned away while the frame was pending are answered by this one request.
    if (paintAskedDuringFrame_) {
        paintAskedDuringFrame_ = false;
        Refresh(true);
    }
}

void Patchbay::finishFrame()
{
    if (frameBegun_) {
        scene_->endFrame();
        // Has to come before showFrame: the copy reads the back buffer, whose contents are
        // undefined after the swap.
        keptFrame_.keep(scene_->getViewport().width, scene_->getViewport().height);
    }
    showFrame();
    // Setup frames are left out of the count.
    if (!frameIsSetUp_)
        ++framesDrawn_;
}

void Patchbay::showFrame()
{
    glFlush();
    SwapBuffers();
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        ++glErrorFrames_;
        Log::error("Patchbay: OpenGL error 0x%x after a frame", unsigned(error));
        // OpenGL can hold several error flags at once. The rest are drained so that they are not
        // blamed on the next frame; only the first is logged, and the frame counts once.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

void Patchbay::setGroup(NodletGroup* group)
{
    // Set first, because populateScene reads it. Null is accepted: the scene is reset, nothing is
    // added and the parent button is disabled.
    currentGroup_ = group;
    scene_->reset(group);
    // Before the setup, filling is left to paintWithContext; doing it here as well would add
    // everything twice.
    if (!paint_.glSetupPending)
        populateScene();
    requestRedraw();
    updateEditMenus();
    enableParentButton(group && group->getParentGroup());
}

void Patchbay::populateScene()
{
    if (!currentGroup_)
        return;
    addModuleBodies(*scene_, backingScale_);
    addGroupPins(*scene_, backingScale_);
    addLinkCables(*scene_);
    // Runs last, when the bodies, group pins and cables are all in the scene.
    scene_->layoutGroupPins();
}

void Patchbay::onGuiIdle(double)
{
    // Redraw requests from the instance and stale menus are both acted on here, not where they
    // arise.
    CanvasPaintState::IdleWork work = paint_.idle(instance_ && instance_->getRedrawFlag() == 1);
    if (work.refresh)
        Refresh(true);
    if (work.rebuildMenus)
        rebuildContextMenus();
}

void Patchbay::onSize(wxSizeEvent& event)
{
    // Lets the default size handling run as well.
    event.Skip();
    // Before the setup there is no viewport to adjust; paintWithContext reads the client size
    // itself.
    if (paint_.glSetupPending || !makeCurrent())
        return;
    wxSize size = GetClientSize();
    scene_->setViewport(size.x, size.y);
    // A frame being drawn in parts is given up: the new viewport's matrices
    // would draw its rest elsewhere. The forced repaint draws it whole.
    framePending_ = false;
    framePartTimer_.Stop();
    paint_.forcedRepaint = true;
    Refresh(true);
}

// Empty on purpose: erasing would flash the background between frames.
void Patchbay::onEraseBackground(wxEraseEvent&)
{
}

void Patchbay::onBlinkTimer(wxTimerEvent&)
{
    ++blinkCounter_;
    // Alternates between 0 and 1. Without timedRefresh_ the new phase shows only when something
    // else causes a frame to be drawn.
    scene_->blinkPhase = blinkCounter_ % 2;
    // The blink changes the scene: the kept frame would not show it.
    if (timedRefresh_)
        requestRedraw();
}

int Patchbay::getWidth()
{
    return GetSize().x;
}

int Patchbay::getHeight()
{
    return GetSize().y;
}

int Patchbay::getX()
{
    return GetPosition().x;
}

int Patchbay::getY()
{
    return GetPosition().y;
}

void Patchbay::entriesAdded(const std::vector<FactoryEntry>&)
{
    // Only a mark is set, so any number of registry changes between two idle calls leaves one
    // rebuild to consider.
    paint_.menusStale = true;
}

void Patchbay::entriesRemoved(const std::vector<FactoryEntry>&)
{
    paint_.menusStale = true;
}

void Patchbay::nodletCreated(const std::string&)
{
}

Nodlet* Patchbay::getShownGroup()
{
    return currentGroup_;
}

bool Patchbay::showsParentOf(Nodlet* module)
{
    return module && currentGroup_ && module->getParentGroup() == currentGroup_;
}

void Patchbay::rebuildNodlet(Nodlet* module, int, int, int, int)
{
    // The four integers are ignored; the pins are rebuilt the same way for any values.
    rebuildNodlet(module);
}

void Patchbay::showReloadedGroup(Nodlet* group)
{
    // The edits of the history name the modules that went: none is undone
    // on the new ones.
    if (EditHistory* history = group ? nullptr : EditHistory::of(instance_))
        history->clear();
    // A null group, or a module that is not a group, leaves the canvas without a current group.
    // The history is cleared only on a call with null.
    setGroup(dynamic_cast<NodletGroup*>(group));
}

void Patchbay::rebuildNodlet(Nodlet* module)
{
    if (!module)
        return;
    // For a module outside the shown group the helper gets a null scene in place of this one. A
    // redraw follows only if the helper returns true.
    bool shown = scene_ && module->getParentGroup() == currentGroup_;
    if (!rebuildModulePins(shown ? scene_ : nullptr, module))
        return;
    requestRedraw();
}

} // namespace tarvik
