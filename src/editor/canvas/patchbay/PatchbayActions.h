#pragma once
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/commands/adapters/EditPolyphonyCommand.h"
#include "editor/commands/groups/GroupSettings.h"
#include "model/module/look/NodletRect.h"

#include <wx/colour.h>

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace tarvik {

class Body;
class CommandCanvas;
class EditHistory;
class GLObject;
class NodletGroup;

// The canvas's module actions (replace and re-init, align, group, group
// properties, expand, parent, select all, polyphonic and DSP adapters,
// colours, saving a group file) over any canvas the commands know, so that
// the context menu and tests drive the same code. Every change of the patch
// is one command submitted to the instance's history. The dialogs are
// reached through the answers below; the defaults run the real dialogs.
//
// GUI thread only.
class PatchbayActions {
public:
    struct Answers {
        // The polyphony dialog for the module: its result (5100, 5101, 1000)
        // with the settings read back.
        std::function<int(Nodlet* module, EditPolyphonyCommand::Settings& settings)> polyphony;
        // The colour dialog, starting at the colour; the colour it holds
        // when it closes.
        std::function<wxColour(const wxColour& start)> colour;
        // The group-file save dialog, proposing the file name: false when
        // cancelled, else the chosen path (possibly empty).
        std::function<bool(const std::string& proposed, std::string& path)> groupFilePath;
        // "Keep references to Mediapool entries in the group?"
        std::function<bool()> keepMediaPool;
        // An error for the user.
        std::function<void(const std::string& text)> showError;
        // The group-properties dialog; empty: the installed asker.
        GroupSettingsAsker groupSettings;
    };

    // The real dialogs, with the window as parent (may be null).
    static Answers dialogs(wxWindow* window);

    // window: the parent of the real dialogs (may be null).
    PatchbayActions(NodletInstance* instance, CommandCanvas* canvas, wxWindow* window = nullptr);
    PatchbayActions(NodletInstance* instance, CommandCanvas* canvas, Answers answers);

    // CanvasMenuIds::ReInit: each module renewed by its own type; any other id: by the
    // menu's type, or without one the registry entry at id - 31999.
    void replace(int id, const std::string& menuType = {});
    // CanvasMenuIds::ReplaceWithPaste: the module on the clipboard in place of the single selected one.
    void replaceWithPaste();
    void align(int id);
    // CanvasMenuIds::GroupSelection: position in scene coordinates less the view offset.
    void groupSelection(const NodletRect& position);
    void groupProperties();
    void currentGroupProperties();
    void selectAll();
    void expand();
    void parentGroup();
    void polyphonicAdapter();
    // CanvasMenuIds::DSPAdapter (one sample) or CanvasMenuIds::DSPAdapterRateFirst-CanvasMenuIds::DSPAdapterRateLast (rate factors).
    void dspAdapter(int id);
    // CanvasMenuIds::ChangeColour change, CanvasMenuIds::ResetColour reset.
    void colour(int id);
    void saveCurrentGroup();
    void saveSelectedGroup();
    // Writes the group as a group file and offers it in the group library.
    void saveGroupFile(NodletGroup* group);

    static double dspFactorOfMenuId(int id);
    // The display path with its last part after the "\t" separator made
    // the name (unchanged without a separator or when shorter than 2).
    static std::string renamedDisplayPath(const std::string& path, const std::string& name);

    // The group whose exported parameters CanvasMenuIds::GroupParameters edits: the first selected
    // box's group (or the group its DSP adapter holds); with nothing
    // selected the shown group unless it is the top level. Null for none or
    // for a read-only group.
    NodletGroup* parametersGroup() const;

    std::vector<GLObject*> selectedObjects() const;
    std::vector<Body*> selectedBodies() const;

private:
    bool submit(wxCommand* command) const;
    static bool readOnly(NodletGroup* group);
    void deselectAll() const;

    NodletInstance* instance_;
    CommandCanvas* canvas_;
    Answers answers_;
};

} // namespace tarvik
