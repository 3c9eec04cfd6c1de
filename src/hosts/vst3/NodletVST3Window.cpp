/*
 * Opens, sizes, hides and closes the editor window of a hosted plug-in. showGUI makes the view,
 * then the window through the installed factory, attaches the view to it and follows the view's
 * size; later size requests come in through resizeView. Closing goes through the window's
 * destructor into windowClosed, which detaches the view before releaseView drops it. plugView_ and
 * the module's window pointer are the shared state, and a view may exist without a window.
 */
#include "hosts/common/PluginEditorGeometry.h"
#include "hosts/vst3/NodletVST3.h"
#include "hosts/vst3/VST3EditorWindow.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <utility>

namespace tarvik {

using namespace vst3;

namespace {

VST3EditorWindow::Factory editorWindowFactory;

ViewRect askSize(IPlugView* view, bool& answered)
{
    ViewRect rect{0, 0, 0, 0};
    answered = view->getSize(&rect) == kResultOk;
    // A failed call may leave part of rect written, so it is zeroed again and the caller sees 0 x
    // 0.
    if (!answered)
        rect = ViewRect{0, 0, 0, 0};
    return rect;
}

int widthOf(const ViewRect& r)
{
    return r.right - r.left;
}

int heightOf(const ViewRect& r)
{
    return r.bottom - r.top;
}

} // namespace

void VST3EditorWindow::install(Factory factory)
{
    editorWindowFactory = std::move(factory);
}

VST3EditorWindow::Factory& VST3EditorWindow::factory()
{
    return editorWindowFactory;
}

VST3EditorWindow* NodletVST3::pluginWindow() const
{
    return dynamic_cast<VST3EditorWindow*>(getWindow());
}

void NodletVST3::showGUI(WindowHandle* parent)
{
    if (VST3EditorWindow* window = pluginWindow()) {
        window->show(true);
        return;
    }
    if (!editController_ || !editorWindowFactory)
        return;
    // A view that never got a window is not kept beside a new one.
    releaseView();
    plugView_ = editController_->createView("editor");
    if (!plugView_) {
        Log::info("no view! generic?");
        return;
    }
    plugView_->setFrame(&handler_);
    bool answered = false;
    const ViewRect first = askSize(plugView_, answered);
    if (answered)
        Log::info("w x h : %d x %d", widthOf(first), heightOf(first));

    // The view stays in plugView_ when X11 embedding is refused; the next showGUI or closeGUI
    // releases it.
    if (plugView_->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return;
    Log::info("%s UI supported", kPlatformTypeX11EmbedWindowID);

    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    int32_t manualResize = 0;
    readConfigIntValue("UI.hostedPluginWindowManualResize", manualResize);
    const NodletRect saved = getGUIGeometry();
    VST3EditorWindow::Frame frame;
    frame.title = getName();
    frame.x = static_cast<int>(saved.x);
    frame.y = static_cast<int>(saved.y);
    // A view that gave no size gets 200 x 200. Both sides must be zero for this: 0 x 300 goes
    // through boundSide instead.
    if (widthOf(first) == 0 && heightOf(first) == 0) {
        frame.width = 200;
        frame.height = 200;
    } else {
        frame.width = PluginEditorGeometry::boundSide(widthOf(first));
        frame.height = PluginEditorGeometry::boundSide(heightOf(first));
    }
    frame.floatOnParent = floatOnParent == 1;
    frame.resizable = manualResize == 1;
    VST3EditorWindow* window = editorWindowFactory(this, parent, frame);
    if (!window)
        return;
    // Set before attached: resizeView ignores requests while the module has no window, so a size
    // asked for during attachment would be lost.
    setWindow(window);

    const tresult attached =
        plugView_->attached(reinterpret_cast<void*>(window->viewParent()), kPlatformTypeX11EmbedWindowID);
    if (attached != kResultOk)
        Log::error("%s attached failed: %d", moduleName().c_str(), attached);
    // Attaching can change the size. A view that first gave 0 x 0 and now answers 400 x 300 has
    // the 200 x 200 host resized to its own bounded size before the window is placed and shown.
    const ViewRect second = askSize(plugView_, answered);
    if (answered && (widthOf(second) != widthOf(first) || heightOf(second) != heightOf(first))) {
        Log::info("view changed size to w x h : %d x %d", widthOf(second), heightOf(second));
        window->resizeToView(PluginEditorGeometry::boundSide(widthOf(second)),
                             PluginEditorGeometry::boundSide(heightOf(second)));
    }
    window->place(saved);
    window->show(true);
    if (NodletContext* context = getContext())
        context->addGuiIdleListener(window);
    offerPresets();
}

void NodletVST3::offerPresets()
{
    VST3EditorWindow* window = pluginWindow();
    Parameter* preset = getParameter(ParamPresetNumber);
    if (!window || !preset)
        return;
    int current = 0;
    preset->getValue(current);
    Log::info("pPresets->getValue : %d", current);
    if (preset->getChoices().empty())
        return;
    window->enablePresets();
    // If the current index is missing from presetMenuNames_, no current preset is set. The rebuild
    // waits until the list is complete.
    for (const auto& [n, name] : presetMenuNames_) {
        if (n == current)
            window->setCurrentPreset(n);
        window->addPreset(name, n);
    }
    window->rebuildPresetMenu();
}

void NodletVST3::hideGUI()
{
    if (VST3EditorWindow* window = pluginWindow())
        window->show(false);
}

void NodletVST3::closeGUI()
{
    // The window's destructor calls windowClosed, which forgets it.
    if (VST3EditorWindow* window = pluginWindow())
        delete window;
    // Does nothing after windowClosed has run; it is for a view that never got a window.
    releaseView();
}

void NodletVST3::releaseView()
{
    if (!plugView_)
        return;
    // The frame is cut before the reference is given up, so the view keeps no pointer to handler_.
    plugView_->setFrame(nullptr);
    plugView_->release();
    plugView_ = nullptr;
    runLoop_.clear();
}

void NodletVST3::windowClosed()
{
    Parameter* openUI = getParameter(ParamOpenUI);
    if (openUI)
        setParameterBool(openUI, false);
    if (plugView_) {
        plugView_->removed();
        releaseView();
    }
    // The window is being destroyed, so the context must drop its pointer before
    // setWindow(nullptr) makes it unreachable from here.
    if (GUIContainer* window = getWindow())
        if (NodletContext* context = getContext())
            context->removeGuiIdleListener(window);
    parameterUpdateCallback_ = nullptr;
    setWindow(nullptr);
    // Fired last, so listeners that ask for the window find it already gone.
    if (openUI)
        fireParameterUpdate(openUI, true);
}

tresult NodletVST3::resizeView(IPlugView* view, ViewRect* newSize)
{
    VST3EditorWindow* window = pluginWindow();
    if (!view || view != plugView_ || !window || !newSize)
        return kResultOk;
    // Windows belong to the GUI thread; processing never waits for one.
    if (isProcessingThread())
        return kResultFalse;
    // Left and top stay, only right and bottom move: with left 10 and a bounded width of 400,
    // right becomes 410.
    ViewRect bounded = *newSize;
    bounded.right = bounded.left + PluginEditorGeometry::boundSide(widthOf(*newSize));
    bounded.bottom = bounded.top + PluginEditorGeometry::boundSide(heightOf(*newSize));
    window->resizeToView(widthOf(bounded), heightOf(bounded));
    if (plugView_)
        plugView_->onSize(&bounded);
    return kResultOk;
}

} // namespace tarvik
