#pragma once
#include "editor/commands/history/CommandBase.h"

namespace tarvik {

class GLObject;

// Cut (mode 0), copy (mode 1) and delete (mode 2) of the canvas selection.
// The selection's document is taken when the command is made; cut and copy
// put it on the clipboard, cut and delete remove the selected modules and
// every link they have. Undo builds the removed modules again under their
// UIDs with their links and the groups' exports of them, and takes the document off the clipboard only
// while the clipboard still holds it (another program's data stays). A
// copy changes nothing the patch file holds: it leaves the modified flag
// alone, and so does its undo.
//
// GUI thread only.
class CutSelectionCommand : public CommandBase {
public:
    enum Mode : int32_t { Cut = 0, Copy = 1, Delete = 2 };

    // name: already translated ("Cut Selection", "Copy Selection",
    // "Delete Selection").
    CutSelectionCommand(NodletGroup* group, const std::vector<GLObject*>& selection, NodletInstance* instance,
                        int32_t mode, const wxString& name);

    bool Do() override;
    bool Undo() override;

    // Whether a command on the selection would act: it names a module (a
    // body) or a cable. Pins alone, or nothing, give nothing to cut, copy
    // or delete, and no command is made for them.
    static bool actsOn(const std::vector<GLObject*>& selection);

    const std::string& getSnapshot() const { return snapshot_; }

private:
    std::string groupUID_;
    std::vector<Link> links_;
    std::vector<Link> linkOrder_;  // the group's links before Do
    std::vector<std::string> moduleUIDs_;
    PrunedExports pruned_;  // what removing the modules took, for Undo
    std::string snapshot_;
    int32_t mode_;
};

} // namespace tarvik
