#pragma once
#include "editor/commands/history/CommandBase.h"

#include <map>

namespace tarvik {

// "Paste Selection": builds the selection document taken from the clipboard
// when the command is made inside a group; every redo pastes the same text.
// The pasted modules are placed so that the upper-left one lands on the
// paste position when one is given, otherwise shifted by 10 units per the
// canvas's paste count at the first Do; they come out selected. Undo
// removes exactly what the paste added.
//
// The text may come from any program: it is checked like a file (bounded
// size and module count, a well-formed selection document) and a text that
// fails builds nothing and says why, as does a clipboard offering text
// that cannot be read or is empty.
//
// GUI thread only.
class PasteSelectionCommand : public CommandBase {
public:
    PasteSelectionCommand(NodletGroup* group, NodletInstance* instance);

    bool Do() override;
    bool Undo() override;

    // Where the anchor module goes (canvas units).
    void setPastePosition(float x, float y);
    const std::string& getText() const { return text_; }
    const std::vector<std::string>& getPasted() const { return pasted_; }

private:
    void place(const std::vector<Nodlet*>& modules) const;
    void refuse(const std::string& reason) const;

    std::string groupUID_;
    std::string text_;
    bool offered_ = false;  // the clipboard offered text at construction
    bool hasPosition_ = false;
    float x_ = -1.0f;
    float y_ = -1.0f;
    std::vector<std::string> pasted_;
    std::vector<Link> pastedLinks_;
    // Saved UID -> UID the first paste gave; a redo gives the copies these
    // again (they are free after the undo), so that the patch is the same
    // as after the first paste.
    std::map<std::string, std::string> firstUIDs_;
    bool done_ = false;
    float offset_ = 0.0f;  // shift without a paste position, from the first Do
};

} // namespace tarvik
