#pragma once
#include "engine/services/CommandProcessor.h"

#include <wx/cmdproc.h>

namespace tarvik {

class NodletInstance;

// The patch's undo history: the toolkit's command processor with an
// unlimited history, behind the core's command-processor interface. The
// canvas, its menus and the main window submit editing commands here; the
// main window's Undo and Redo call undo and redo.
//
// GUI thread only.
class EditHistory : public CommandProcessor {
public:
    EditHistory();

    // Runs the command's Do; a command whose Do fails is deleted and the
    // history is unchanged, otherwise the history owns it.
    bool submit(wxCommand* command);
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    size_t size() const;
    // Forgets every command; the Edit menu's Undo and Redo then say so.
    void clear();
    wxCommandProcessor& processor() { return processor_; }

    // The history of the instance (null when it has none of this kind).
    static EditHistory* of(NodletInstance* instance);

    void setRedoAccelerator(const std::string& text) override;
    void submitChangeGroup(Nodlet* groupLeft, Nodlet* groupEntered) override;
    void submitReplaceNodlet(Nodlet* group, Nodlet* module, const std::string& typeId) override;

private:
    wxCommandProcessor processor_;
};

} // namespace tarvik
