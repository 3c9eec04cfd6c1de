#pragma once
#include "hosts/au/AUPresetFiles.h"
#include "hosts/au/AUWindow.h"
#include "model/context/GUIContainer.h"
#include "widgets/plugins/au/AUChangedIds.h"
#include "widgets/plugins/common/PluginWindowFrame.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class wxMenu;

namespace tarvik {

class GUIGeneric;
class NodletAU;
class PPullUpButton;
class PluginEditorPanel;

// The window of one unit module: two tool rows (the preset pull-up menu,
// "Rename", "Load", "Save", "Params", "Lock", "Random", "Mutate"; then the
// module's "Rename", "MIDI Learn", "Mode" and "Sync": PluginWindowRows) above a panel that
// holds the unit's own view (an X11 child window the unit makes in the
// panel) or our generic view of its parameters. The frame follows the
// view's size. The module keeps the window until it closes; closing tells
// the module (windowClosed) and the frame goes.
//
// Threads: queueParameterChange from any thread; parameterUpdated where the
// module reports unit parameter changes (the GUI thread); everything else
// GUI thread.
class AUGUI : public PluginWindowFrame<NodletGUI, AUWindow>,
              public GuiIdleListener,
              public ParameterUpdateCallback {
public:
    enum Id { PresetButtonId = PresetControlId };
    // Room the generic view keeps for its scroll bars.
    static constexpr int kScrollBarRoom = 20;

    // The file panels of Load and Save (the toolkit's file dialogs unless a
    // test replaces them). The save panel gets the proposed file name in
    // chosen.
    static void setPresetPanels(AUPresetPanel load, AUPresetPanel save);
    // The save panel's title: "Save preset file for" and the unit's name, or
    // none when the component name gives no unit name.
    static wxString savePanelTitle(const PAUComponent* component);
    // Installs the module's window maker. GUI start-up.
    static void registerMaker();
    // Makes, fills, places and shows the window of a module (the maker).
    static AUGUI* open(NodletAU& module, wxWindow* parent);

    AUGUI(NodletAU* module, wxWindow* parent, const wxString& title, const wxPoint& position, long style);
    ~AUGUI() override;

    // The frame's style: caption, close and minimise boxes, no task-bar
    // entry; resizable only with "UI.hostedPluginWindowManualResize" 1;
    // floating on the parent with "Application.floatOnparent" 1.
    static long frameStyle(wxWindow* parent);

    // AUWindow
    void presetsChanged(const std::map<int32_t, std::string>& menuPaths) override;
    void queueParameterChange(int32_t id) override;
    void closeForModule() override;
    NodletGUI* savedWindow() override { return this; }
    void valuesChanged() override { refreshAll_ = true; }

    // The unit's own view in the panel when the unit offers one, else the
    // generic view; false (logged) when neither could be made.
    bool embedView();
    // The frame takes the view's size: view width x (view height + 70)
    // inside any window manager's title bar, the top edge where it was; the
    // view sits below the rows (at y 50, or lower by what taller rows need,
    // PluginEditorGeometry).
    void resizeToView(int width, int height);
    // The view's top edge in the frame.
    int viewTop() const;
    void buildPresetMenu();
    void selectPreset(int32_t index);
    // Placement from the module's remembered rectangle: there when usable,
    // else centred and not above y 50.
    void place();

    // GuiIdleListener: changed ids, the view's size, MIDI learn
    void OnIdle(double elapsedMs) override;

    // Listeners
    void parameterUpdated(Parameter* parameter) override { learnTouched(parameter); }

    NodletAU* getModule() const { return module_; }
    PPullUpButton* getPresetButton() const { return presetButton_; }
    const std::string& presetLabel() const { return presetLabel_; }
    wxMenu* getPresetMenu() const { return presetMenu_; }
    wxWindow* getViewPanel() const { return viewPanel_; }
    GUIGeneric* getGenericView() const { return genericView_; }
    bool showsOwnView() const { return ownView_; }
    int32_t getCurrentPresetIndex() const { return currentPresetIndex_; }
    const std::map<std::string, int32_t>& getPresetPaths() const { return presetPaths_; }
    const std::vector<int>& getPresetItemIds() const { return presetItemIds_; }
    const std::string& statusText() const { return statusText_; }
    AUChangedIds& changedIds() { return changedIds_; }

private:
    void refreshView(const std::set<int32_t>& ids, bool all);
    void followView();
    void setPresetLabel(const std::string& label);
    void enableUserButtons(int32_t index);
    // A preset menu item (bound on the preset row for the items' ids); an
    // id the rows also bound goes on to their command.
    void onPresetItem(wxCommandEvent& event);
    void choosePreset(int id);
    void renamePreset() override;
    void loadPreset() override;
    void savePreset() override;
    // The tools' own switches show as soon as they are set.
    void switchSet(int parameterId) override { queueParameterChange(parameterId); }
    void learnTargets(bool learning) override;
    void showLearnStatus(const std::string& text) override;
    void presetNumberChanged(int value) override { selectPreset(value); }
    void refitRows() override;
    int rowsWidth() const;
    void onClose(wxCloseEvent& event);
    // Lets go of the module, the unit's view and every listener; once.
    void detach(bool tellModule);

    NodletAU* module_;
    PPullUpButton* presetButton_ = nullptr;
    wxWindow* viewPanel_ = nullptr;
    PluginEditorPanel* editorPanel_ = nullptr;
    GUIGeneric* genericView_ = nullptr;
    bool ownView_ = false;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    bool resizing_ = false;
    bool refreshAll_ = false;

    wxMenu* presetMenu_ = nullptr;
    std::map<std::string, int32_t> presetPaths_;
    std::vector<int> presetItemIds_;
    bool firstPresetFill_ = true;
    int32_t currentPresetIndex_ = -1;
    std::string presetLabel_;

    AUChangedIds changedIds_;
    std::string statusText_;
    bool detached_ = false;

    static AUPresetPanel loadPanel_;
    static AUPresetPanel savePanel_;
};

} // namespace tarvik
