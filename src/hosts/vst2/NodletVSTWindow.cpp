/*
 * Opens, shows, sizes and closes the window of a VST 2.x module, and keeps the plug-in's own
 * editor in step with it. Two kinds of window share the one slot behind getWindow(): a generic one
 * for plug-ins without an editor and a VSTEditorWindow that hosts the plug-in's view. Both come
 * from factories that must be installed first, else opening does nothing. editorOpen records that
 * effEditOpen was sent, so that effEditClose and effEditIdle go only to an open editor. A window
 * is registered with setPluginWindow before its program list is built and before the editor opens,
 * and unregistered before closeGUI deletes it.
 */
#include "hosts/vst2/NodletVST.h"

#include "hosts/common/PluginEditorGeometry.h"
#include "hosts/vst2/VSTGUIBase.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "platform/preferences/Settings.h"

#include <sstream>
#include <utility>

namespace tarvik {

using namespace vst2;

namespace {

VSTWindowFactories::Generic genericFactory;
VSTWindowFactories::Editor editorFactory;

struct EditorRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The plug-in answers with a pointer to a rectangle of its own, so the sides are copied at once:
// openPluginWindow compares the answers from before and after opening, and both could point to the
// same storage. No answer gives an empty rectangle, width and height 0.
EditorRect askRect(NodletVST& module)
{
    ERect* rect = nullptr;
    module.dispatch(effEditGetRect, 0, 0, &rect);
    EditorRect out;
    if (rect) {
        out.top = rect->top;
        out.left = rect->left;
        out.bottom = rect->bottom;
        out.right = rect->right;
    }
    return out;
}

std::string describe(const EditorRect& r)
{
    std::ostringstream text;
    text << "(l:" << r.left << " r:" << r.right << " t:" << r.top << " b:" << r.bottom << ")";
    return text.str();
}

} // namespace

void VSTWindowFactories::install(Generic generic, Editor editor)
{
    genericFactory = std::move(generic);
    editorFactory = std::move(editor);
}

VSTWindowFactories::Generic& VSTWindowFactories::generic()
{
    return genericFactory;
}

VSTWindowFactories::Editor& VSTWindowFactories::editor()
{
    return editorFactory;
}

VSTGUIBase* NodletVST::pluginWindow() const
{
    return dynamic_cast<VSTGUIBase*>(getWindow());
}

VSTEditorWindow* NodletVST::editorWindow() const
{
    return dynamic_cast<VSTEditorWindow*>(getWindow());
}

void NodletVST::setPluginWindow(VSTGUIBase* window)
{
    setWindow(window);
}

void NodletVST::showGUI(WindowHandle* parent)
{
    if (VSTGUIBase* window = pluginWindow()) {
        window->show(true);
        return;
    }
    openPluginWindow(parent);
}

void NodletVST::hideGUI()
{
    if (VSTGUIBase* window = pluginWindow())
        window->show(false);
}

// Needs a loaded and opened effect. An existing window is reused, so the factories, the program
// list and effEditOpen belong to the first opening; later calls just place an editor window and
// show it.
void NodletVST::openPluginWindow(WindowHandle* parent)
{
    if (!effect || !opened)
        return;
    NodletContext* context = getContext();
    if (!hasEditor()) {
        VSTGUIBase* window = pluginWindow();
        if (!window) {
            if (!genericFactory)
                return;
            window = genericFactory(this, getGUIGeometry(), parent);
            if (!window)
                return;
            setPluginWindow(window);
            buildProgramList();
            if (context)
                context->addGuiIdleListener(window);
        }
        window->show(true);
        return;
    }

    // Asked before the editor is open to size the new frame, and again after effEditOpen, since
    // some plug-ins know their real size only then.
    const EditorRect before = askRect(*this);
    VSTGUIBase* window = pluginWindow();
    VSTEditorWindow* editor = editorWindow();
    if (!window) {
        if (!editorFactory)
            return;
        int32_t floatOnParent = 0;
        readConfigIntValue("Application.floatOnparent", floatOnParent);
        int32_t manualResize = 0;
        readConfigIntValue("UI.hostedPluginWindowManualResize", manualResize);
        const NodletRect saved = getGUIGeometry();
        VSTWindowFactories::EditorFrame frame;
        frame.title = getName();
        frame.x = static_cast<int>(saved.x);
        frame.y = static_cast<int>(saved.y);
        frame.width = PluginEditorGeometry::boundSide(before.width());
        frame.height = PluginEditorGeometry::boundSide(before.height());
        frame.floatOnParent = floatOnParent == 1;
        frame.resizable = manualResize == 1;
        window = editorFactory(this, parent, frame);
        // A factory result that is not an editor window cannot give the plug-in a parent to draw
        // in. It is not registered yet, so it is deleted here; deleting null does nothing.
        editor = dynamic_cast<VSTEditorWindow*>(window);
        if (!editor) {
            delete window;
            return;
        }
        // Registered before effEditOpen, so that a sizeWindow call arriving while the editor opens
        // already finds it through editorWindow().
        setPluginWindow(window);
        buildProgramList();
        editor->place(saved);

        dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(editor->editorParent()));
        editorOpen = true;
        const EditorRect after = askRect(*this);
        // An empty answer after opening keeps the size the frame was made with.
        const bool sized = after.width() > 0 && after.height() > 0;
        editor->fitToView(sized ? PluginEditorGeometry::boundSide(after.width()) : frame.width,
                          sized ? PluginEditorGeometry::boundSide(after.height()) : frame.height);
        // The geometry is widened by 10 and heightened by 100 beyond the plug-in's view: a view
        // that became 640 by 480 asks for 650 by 580, before boundSide.
        if (after.width() != before.width() || after.height() != before.height()) {
            reportProblem(false, "mysteriously resized from " + describe(before) + " to " + describe(after));
            NodletRect adapted;
            adapted.x = static_cast<float>(window->getX());
            adapted.y = static_cast<float>(window->getY());
            adapted.w = static_cast<float>(PluginEditorGeometry::boundSide(after.right + 10 - after.left));
            adapted.h = static_cast<float>(PluginEditorGeometry::boundSide(after.bottom + 100 - after.top));
            window->setGeometry(adapted);
        }
        if (context)
            context->addGuiIdleListener(window);
    }
    if (editor)
        editor->place(getGUIGeometry());
    window->show(true);
}

// Takes the window down in dependency order: the plug-in leaves its view while that still exists,
// then the learn listener and the idle listener let go of the window, then the slot is emptied,
// and the delete comes last. Moving the delete up would leave one of them with a dangling pointer.
void NodletVST::closeGUI()
{
    VSTGUIBase* window = pluginWindow();
    if (!window)
        return;
    if (editorWindow() && editorOpen) {
        dispatch(effEditClose);
        editorOpen = false;
    }
    if (!editorWindow() && getGUIType() != GUINone)
        if (Parameter* openUI = getParameter(ParamOpenUI)) {
            setParameterBool(openUI, false);
            fireParameterUpdate(openUI, true);
        }
    if (learnListener == window)
        learnListener = nullptr;
    if (NodletContext* context = getContext())
        context->removeGuiIdleListener(window);
    setPluginWindow(nullptr);
    delete window;
}

// Counterpart of closeGUI for an editor window that was closed itself: the slot is emptied without
// deleting the window. ParamOpenUI is set to false first but announced last, so whoever reacts to
// the update finds the slot already empty.
void NodletVST::editorWindowClosed()
{
    if (getGUIType() == GUINone)
        return;
    Parameter* openUI = getParameter(ParamOpenUI);
    if (openUI)
        setParameterBool(openUI, false);
    if (editorOpen && isEnabled()) {
        dispatch(effEditClose);
        editorOpen = false;
    }
    if (editorWindow())
        setPluginWindow(nullptr);
    if (openUI)
        fireParameterUpdate(openUI, false);
}

// Clears before filling, so a repeated call does not double the names. Without programs the list
// stays empty and disabled, yet the current number is still passed on.
void NodletVST::buildProgramList()
{
    VSTGUIBase* window = pluginWindow();
    if (!window)
        return;
    window->clearPrograms();
    Parameter* preset = getParameter(ParamPresetNumber);
    if (preset && hasPrograms)
        for (const std::string& name : preset->getChoices())
            window->addProgramName(name);
    window->enablePrograms(preset && hasPrograms);
    if (preset) {
        int current = 0;
        preset->getValue(current);
        window->setCurrentProgram(current);
    }
}

void NodletVST::sendEditKey(bool down, int32_t index, int32_t value, float modifier)
{
    if (!sendEditKeys || !effect)
        return;
    dispatch(down ? effEditKeyDown : effEditKeyUp, index, value, nullptr, false, modifier);
}

// Returns 0 for a refused request and 1 otherwise, also when no editor window is there to resize.
intptr_t NodletVST::sizeWindow(int32_t width, int32_t height)
{
    // Windows are the GUI thread's; a request from processing is refused.
    if (isProcessingThread())
        return 0;
    if (VSTEditorWindow* editor = editorWindow())
        editor->sizeToRequest(PluginEditorGeometry::boundSide(width), PluginEditorGeometry::boundSide(height));
    return 1;
}

void NodletVST::pluginWindowIdle()
{
    // Takes the index and resets the slot to -1 (nothing touched) in one step, so an index stored
    // meanwhile is kept for the next idle call. The slot holds one index: of several touches
    // between two calls, the last one is reported.
    const int32_t touched = touchedByPlugin.exchange(-1, std::memory_order_relaxed);
    if (touched >= 0 && learnListener)
        if (Parameter* p = getParameter(touched))
            learnListener->parameterUpdated(p);
    VSTGUIBase* window = pluginWindow();
    // editorWindow() is tested before window is used, since there may be no window at all.
    if (editorOpen && editorWindow() && window->isShown() && isEnabled())
        dispatch(effEditIdle);
}

} // namespace tarvik
