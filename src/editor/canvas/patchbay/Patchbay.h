#pragma once
#include "editor/canvas/gl/CanvasPaintState.h"
#include "editor/canvas/gl/GLMath.h"
#include "editor/canvas/gl/KeptFrame.h"
#include "editor/canvas/SceneHost.h"
#include "editor/canvas/patchbay/PatchbayActions.h"
#include "editor/commands/history/CommandCanvas.h"
#include "engine/services/CanvasLink.h"
#include "model/context/GUIContainer.h"
#include "model/context/GuiIdleListener.h"
#include "model/registry/FactoryListener.h"

#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <string>

namespace tarvik {

class MIDIParamsSource;
class Nodlet;
class NodletGroup;
class Parameter;
class NodletInstance;
class GLObject;
class Scene;

// The window in which a patch is edited: an OpenGL view of one group of the
// patch (the shown group) drawn by its Scene, one per open patch. The main
// window makes it as a child; the patch's instance reaches it through the
// canvas interface of the core. Other windows find it by its name
// "Patchbay".
//
// OpenGL: a compatibility context (the scene draws with the fixed-function
// pipeline), made on the first paint. Without one the canvas stays blank
// and says so once in the log.
//
// GUI thread only.
class Patchbay : public wxGLCanvas,
                 public NodletGUI,
                 public FactoryListener,
                 public GuiIdleListener,
                 public CanvasLink,
                 public CommandCanvas,
                 public SceneHost {
public:
    // tag: kept for the main window (it passes -1).
    Patchbay(NodletInstance* instance, NodletGroup* group, wxWindow* parent, wxWindowID id,
             const wxPoint& position, const wxSize& size, int tag = -1);
    ~Patchbay() override;

    // Shows a group (null: none); refills the scene once OpenGL is set up.
    // The scene starts without a selection: the edit items and the Parent
    // button follow.
    void setGroup(NodletGroup* group);
    // Fills the scene from the shown group: bodies, the group's own pins
    // and the cables of its links.
    void populateScene();
    // The GUI idle tick (the elapsed time is not used).
    void onGuiIdle(double elapsedMs);
    // Rebuilds the module-type parts of both context menus.
    void rebuildContextMenus();
    // Context menus (PatchbayMenus.cpp)
    wxMenu* buildCanvasMenu();
    wxMenu* buildReplaceMenu();
    wxMenu* findOrAddCanvasSubmenu(const std::string& palettePath);
    wxMenu* findOrAddReplaceSubmenu(const std::string& palettePath);
    // Brings the menu a right release opens up to date with the selection
    // and returns it (the canvas menu for no selection).
    wxMenu* prepareContextMenu();
    // The module type a module entry of the menus stood for when the menu
    // was built; empty for an unknown id.
    std::string menuTypeId(int id) const;
    wxMenu* getCanvasMenu() const { return canvasMenu_.get(); }
    // The module's body and cables after its pins changed (a hosted plug-in
    // that changed its inputs or outputs); links matched by signal type and
    // index within the type are made again.
    void rebuildNodlet(Nodlet* module);

    // NodletGUI
    int getWidth() override;
    int getHeight() override;
    int getX() override;
    int getY() override;
    // FactoryListener
    void entriesAdded(const std::vector<FactoryEntry>& entries) override;
    void entriesRemoved(const std::vector<FactoryEntry>& entries) override;
    void nodletCreated(const std::string& typeId) override;
    // GuiIdleListener
    void OnIdle(double elapsedMs) override { onGuiIdle(elapsedMs); }
    // CanvasLink
    Nodlet* getShownGroup() override;
    bool showsParentOf(Nodlet* module) override;
    void rebuildNodlet(Nodlet* module, int oldInputs, int oldOutputs, int newInputs, int newOutputs) override;
    void showReloadedGroup(Nodlet* group) override;

    // CommandCanvas
    Scene* commandScene() override { return scene_; }
    NodletGroup* shownGroup() override { return currentGroup_; }
    void showGroup(NodletGroup* group) override { setGroup(group); }
    void requestFullRedraw() override { requestRedraw(); }
    int currentPasteCount() const override { return pasteCount; }
    double commandBackingScale() const override { return backingScale_; }
    void showArrowCursor() override;
    // The tool-bar button with id 1020 of the window the canvas sits in.
    void enableParentButton(bool enabled) override;
    // SceneHost
    // The first field of the status bar of the main window the canvas sits
    // in, while the instance has its main window.
    void showSceneStatus(const std::string& text) override;
    bool askPinName(const std::string& current, std::string& name) override { return askName(current, name); }

    // Adding modules and the edit actions
    // A module of the type at the last mouse position through the undoable
    // add; the last mouse position then moves by (dx, dy).
    void addNodlet(const std::string& typeId, int dx, int dy);
    // A module of the type at a window point (backing pixels, origin top
    // left): made by the registry, placed, the selection cleared, the add
    // submitted. knownOnly refuses ids the registry does not offer (dropped
    // text). False, with an error line starting with caller, when refused.
    bool createNodletAt(const std::string& typeId, float x, float y, const char* caller, bool knownOnly);
    // The canvas point under a window point (backing pixels, origin top left).
    Vec3f canvasPointAt(float x, float y) const;
    // Enables Cut, Copy, Delete and Paste of the menus as they can act.
    void updateEditMenus();
    // Hides the windows of the group's modules, inner groups' too.
    static void hideModuleWindows(NodletGroup* group);
    // The wheel's zoom step (rotation / delta, truncated, times 0.1); 0 for
    // a zero delta.
    static double wheelStep(int rotation, int delta);
    // The modal rename prompt: true with the new name on OK.
    virtual bool askName(const std::string& current, std::string& name);
    wxMenu* getModuleMenu() const { return moduleMenu_.get(); }

    Scene* getScene() const { return scene_; }
    NodletGroup* getCurrentGroup() const { return currentGroup_; }
    NodletInstance* getInstance() const { return instance_; }
    CanvasPaintState& paintState() { return paint_; }
    // OpenGL errors seen after frames (each frame's first one is logged).
    int glErrorFrames() const { return glErrorFrames_; }
    double getBackingScale() const { return backingScale_; }
    int getTag() const { return tag_; }
    // Frames drawn so far (set-up passes not counted).
    int framesDrawn() const { return framesDrawn_; }
    // Paints of the window system that put the last frame back.
    int framesReplayed() const { return framesReplayed_; }
    // A frame is drawn in parts of about this many seconds (at least one
    // module, pin or cable each); the window's events are served between
    // them, and the frame is shown once it is whole.
    void setFramePartSeconds(double seconds) { framePartSeconds_ = seconds; }
    static constexpr double kFramePartSeconds = 0.03;
    // A frame is being drawn in parts.
    bool framePending() const { return framePending_; }
    // Marks the canvas for a full redraw and refreshes the window.
    void requestRedraw();
    // The mouse wheel zooms (on) or scrolls ("UI.mouseWheelAsZoom").
    void setWheelAsZoom(bool on) { wheelAsZoom_ = on; }
    bool wheelAsZoom() const { return wheelAsZoom_; }
    // Takes the fonts and colours of the skin loaded now and redraws.
    void applySkin();
    // The context menu is up (set by the popup around its modal run).
    void setContextMenuShown(bool shown) { paint_.contextMenuShown = shown; }
    int contextMenuRebuilds() const { return menuRebuilds_; }

    int lastMouseX = 100;
    int lastMouseY = 100;
    int pasteCount = 0;
    bool rightButtonDown = false;

protected:
    // The OpenGL context of the canvas; null when none can be made.
    virtual wxGLContext* createContext();

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onBlinkTimer(wxTimerEvent& event);
    // The handlers of the menus the canvas does not carry out yet: the
    // events are taken and nothing happens.
    void onNewNodlet(wxCommandEvent& event);
    void onEditCommand(wxCommandEvent& event);

    // Mouse (PatchbayMouse.cpp)
    // Hands each mouse event to its handler below.
    void onMouse(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMiddleDown(wxMouseEvent& event);
    void onMiddleUp(wxMouseEvent& event);
    void onDoubleClick(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void rememberMouse(const wxMouseEvent& event);
    // Another window took the mouse during a press (a modal dialog, a
    // menu): the gesture ends as its release would.
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void startGesture(wxMouseButton button, const wxMouseEvent& event);
    // The gesture is over; true when the loss of the mouse had ended it.
    bool endGesture();
    void onHideAllWindows(wxCommandEvent& event);

    // Module actions of the context menus (bodies: PatchbayActions)
    void OnReplace(wxCommandEvent& event);
    void onReplaceWithPaste(wxCommandEvent& event);
    void onAlign(wxCommandEvent& event);
    void onGroupSelection(wxCommandEvent& event);
    void onSaveCurrentGroup(wxCommandEvent& event);
    void onSaveSelectedGroup(wxCommandEvent& event);
    void onGroupProperties(wxCommandEvent& event);
    void onCurrentGroupProperties(wxCommandEvent& event);
    void onSelectAll(wxCommandEvent& event);
    void onExpand(wxCommandEvent& event);
    void onParentGroup(wxCommandEvent& event);
    void onGroupParameters(wxCommandEvent& event);
    void onPolyphonicAdapter(wxCommandEvent& event);
    void onDSPAdapter(wxCommandEvent& event);
    void onColour(wxCommandEvent& event);
    void onLocate(wxCommandEvent& event);

    wxMenu* buildModuleMenu();
    wxMenu* findOrAddSubmenu(std::map<std::string, wxMenu*>& map, const std::string& path, int topId, int nestedId);
    void fillListing(wxMenu* menu, std::map<std::string, wxMenu*>& map, std::map<int, std::string>& ids, int base,
                     int limit, int topId, int nestedId, const char* limitMessage);
    void prepareModuleMenu(const std::vector<GLObject*>& selection);
    // The polyphonic adapter, parent and group items of the module menu.
    void prepareGroupItems(wxMenu* menu, Nodlet* module, bool single);

    // Runs the paint steps with the paint context open: the scene drawn and
    // kept (its first part here, the rest by continueFrame after the
    // window's next events), or with replay the kept frame put back.
    void paintWithContext(bool replay);
    // One part of the frame; true when it is whole.
    bool drawFramePart();
    // The next part, on a timer: the toolkit's own events (input, the window
    // manager's pings) are served before it, which posted events are not.
    void continueFrame(wxTimerEvent& event);
    // The frame whole: the overlays, the kept copy, the swap.
    void finishFrame();
    // Flushes, swaps and looks for OpenGL errors.
    void showFrame();
    bool makeCurrent();

    NodletInstance* instance_;
    NodletGroup* currentGroup_;
    CanvasPaintState paint_;
    IntervalTimer mouseGate_;
    // The button whose press holds the mouse (none between gestures), where
    // the gesture last saw the mouse (window points), and whether the loss
    // of the mouse ended it, so that its late release is not a second one.
    wxMouseButton gestureButton_ = wxMOUSE_BTN_NONE;
    wxPoint gesturePoint_;
    bool gestureLost_ = false;
    bool timedRefresh_ = false;
    std::unique_ptr<wxMenu> canvasMenu_;
    std::unique_ptr<wxMenu> moduleMenu_;
    std::map<std::string, wxMenu*> canvasSubmenus_;
    std::map<std::string, wxMenu*> replaceSubmenus_;
    // Menu id to the module type it stood for when the listing was built.
    std::map<int, std::string> canvasTypeIds_;
    std::map<int, std::string> replaceTypeIds_;
    Scene* scene_ = nullptr;  // owned
    int blinkCounter_ = 0;
    wxTimer blinkTimer_;
    wxTimer framePartTimer_;
    std::map<int, std::string> syncSourceIds_;
    std::map<int, std::string> feedbackInputIds_;
    std::map<int, int> oscServerIds_;
    double backingScale_ = 1.0;
    bool wheelAsZoom_ = true;
    int tag_;
    wxGLContext* context_ = nullptr;  // owned
    bool contextTried_ = false;
    int framesDrawn_ = 0;
    int framesReplayed_ = 0;
    // The last frame drawn, for the paints of the window system (the
    // texture goes with the OpenGL context).
    KeptFrame keptFrame_;
    double framePartSeconds_ = kFramePartSeconds;
    bool framePending_ = false;
    bool frameBegun_ = false;
    bool frameIsSetUp_ = false;
    bool paintAskedDuringFrame_ = false;
    int menuRebuilds_ = 0;
    int glErrorFrames_ = 0;

    wxDECLARE_EVENT_TABLE();

    // Routing and mode actions of the module menu (PatchbayRouting.cpp)
    // They change the model at once, outside the command history.
public:
    // The processing mode of every selected module that offers one: n 0
    // processing, 1 mute, 2 bypass (the main window's mode keys).
    void setSelectionMode(int n);
    // Whether syncing the listener to the source of the UID would close a
    // cycle of sync sources.
    static bool syncWouldCycle(Nodlet* listener, const std::string& uid);
    // Flips the module's route to the OSC server, and each inner module's
    // own route when it is a group.
    static void toggleOSCRoutes(Nodlet* module, int32_t server);
    // What the dynamic submenus' ids stood for at the last popup.
    const std::map<int, std::string>& syncSourceIdMap() const { return syncSourceIds_; }
    const std::map<int, std::string>& feedbackInputIdMap() const { return feedbackInputIds_; }
    const std::map<int, int>& oscServerIdMap() const { return oscServerIds_; }

protected:
    // The learnable MIDI source a parameter is learnt from, when there are
    // several: the index of the chosen name, -1 when cancelled.
    virtual int chooseLearnSource(const std::vector<wxString>& names);
    // Runs the learn dialog for the parameter (the source may be null).
    virtual void runLearnDialog(Parameter* target, MIDIParamsSource* source);

private:
    void onProcessingMode(wxCommandEvent& event);
    void onMPAssign(wxCommandEvent& event);
    void onControlFromMIDI(wxCommandEvent& event);
    void onMIDIFeedback(wxCommandEvent& event);
    void onSync(wxCommandEvent& event);
    void onSendToOSC(wxCommandEvent& event);
    void processingMode(int id);
    std::vector<Nodlet*> selectedModules() const;
    // The submenus refilled at every popup for a selection with a module
    // (PatchbayMenus.cpp): "&MIDI Feedback", "Send to &OSC Servers" and
    // "&Sync to", with their id maps.
    void appendFeedbackMenu(wxMenu* menu, Nodlet* module);
    void appendOSCMenu(wxMenu* menu, Nodlet* module);
    void appendSyncMenu(wxMenu* menu, Nodlet* module);

    // Module actions of the context menus (PatchbayActionHandlers.cpp)
public:
    // What the module handlers run: made on first use with the real dialogs;
    // tests put in actions with their own answers.
    PatchbayActions& moduleActions();
    void setModuleActions(std::unique_ptr<PatchbayActions> actions) { moduleActions_ = std::move(actions); }

private:
    // The group-properties dialog as the group commands' asker (unless one
    // is installed).
    void installModuleActions();
    std::unique_ptr<PatchbayActions> moduleActions_;
};

} // namespace tarvik
