#pragma once
#include "model/module/Link.h"
#include "model/presets/PresetValue.h"

#include <wx/cmdproc.h>
#include <wx/intl.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class Body;
class Cable;
class CommandCanvas;
class Nodlet;
class NodletGroup;
class NodletInstance;
class Scene;

// The base of every undoable edit of a patch. Do marks the patch modified,
// Undo puts back the modified flag seen when the command was made; redo
// runs Do again. Commands keep UIDs, never module pointers, and look groups
// and modules up at the start of every Do and Undo: an operation whose UID
// no longer resolves returns false and changes nothing more.
//
// The canvas objects of what a command changes are rebuilt on the scene of
// the instance's canvas when the canvas shows the group concerned.
//
// GUI thread only.
class CommandBase : public wxCommand {
public:
    // name: already translated.
    CommandBase(const wxString& name, NodletInstance* instance);

    bool Do() override;
    bool Undo() override;

    NodletInstance* getInstance() const { return instance_; }

    // The group of the UID, or null when it does not resolve to a group.
    static NodletGroup* findGroup(const std::string& uid);
    // Registers the module's parameters (a group's recursively).
    static void registerModule(Nodlet* module);
    // Opens the windows of the modules (their "Open UI" parameter on).
    static void reopenWindows(const std::vector<Nodlet*>& modules);

protected:
    // The exports that removing modules takes with them (a group drops its
    // exports of a module it loses, and the exports of those upward), with
    // what makes them again as they were.
    struct PrunedExports {
        struct Export {
            std::string groupUID;   // the exporting group
            int32_t id = 0;
            std::string targetUID;  // the owner of the exported parameter
            int32_t targetId = 0;
            std::string name;
            int32_t guiKind = 0;
            std::map<size_t, PresetValue> presetValues;  // by preset index
        };
        struct ParameterLinkIds {
            std::string producerUID;
            int32_t producerId = 0;
            std::string listenerUID;
            int32_t listenerId = 0;
        };
        std::vector<Export> exports;          // each before the exports of it
        std::vector<ParameterLinkIds> links;  // with an export at one end, as made
    };
    // Read before the modules leave their group.
    static PrunedExports prunedExportsOf(const std::vector<Nodlet*>& modules);
    // After the modules are back: the exports, their preset values and
    // their parameter links again. Exports whose group or target is gone,
    // or whose id is taken, are left out.
    static void restoreExports(const PrunedExports& pruned);

    void markModified();
    void restoreModified();
    // The flag as it was before the edit began, when making what the
    // command adds already set it.
    void keepModifiedFlag(int32_t flag) { savedModified_ = flag; }
    // The end of every Undo: the group operations mark the patch modified
    // as they change it, so the saved flag is put back once more; an undo
    // back to the saved state leaves the patch unmodified.
    bool undone(bool ok)
    {
        restoreModified();
        return ok;
    }

    // The instance's canvas as the commands see it, or null.
    CommandCanvas* canvas() const;
    // The canvas's scene, or null.
    Scene* scene() const;
    // The scene when it shows the group, else null.
    Scene* sceneShowing(const NodletGroup* group) const;
    void requestRedraw() const;

    // Detaches and deletes the link's cable; false when there was none.
    bool removeCable(const Link& link) const;
    // Detaches and deletes the cables of the links in one pass over the
    // scene; answers how many there were.
    size_t removeCables(const std::vector<Link>& links) const;
    // Detaches and deletes every body of the module.
    void removeBodies(Nodlet* module) const;
    // Bodies, release, out of its group (links too), delete.
    void removeModule(Nodlet* module) const;
    // Detaches and deletes the bodies of the modules and the cables of the
    // links in one pass over the scene: a removal of many modules takes
    // them off with this, then deletes each with deleteModule.
    // Answers how many objects it took off.
    size_t removeFromScene(const std::vector<Nodlet*>& modules, const std::vector<Link>& links) const;
    // Release, out of its group (links too), delete; its bodies stay.
    void deleteModule(Nodlet* module) const;
    // The group's children among the UIDs, in their order, taken off the
    // scene with the links' cables (removeFromScene) and the links undone
    // in the group; the caller then deletes or moves the modules.
    std::vector<Nodlet*> detachModules(NodletGroup* group, const std::vector<std::string>& uids,
                                       const std::vector<Link>& links) const;
    // A body at the module's stored place (width 100 or 30) when the scene
    // shows the module's group; null otherwise.
    Body* createBody(Nodlet* module, double width) const;
    // The link's cable when the scene shows the group; null otherwise (also
    // when the pins are not on the scene).
    Cable* createCable(const Link& link, const NodletGroup* group) const;
    // Loads a selection snapshot into the group and gives what it added
    // parameters, bodies (width 30), cables and its shown windows; the
    // added UIDs and links replace those of the lists. The group's links
    // then stand in the order they had before (linkOrder), so that the
    // patch saves as it did.
    void restoreSnapshot(const std::string& snapshot, NodletGroup* group, std::vector<std::string>& moduleUIDs,
                         std::vector<Link>& links, const std::vector<Link>& linkOrder) const;
    // Selects a cable with its pins and hovers its movable end pins.
    static void markInserted(Cable* cable);
    static void markInserted(Body* body);

    NodletInstance* instance_;
    int32_t savedModified_;
};

} // namespace tarvik
