#pragma once
#include <string>

namespace tarvik {

class Nodlet;

// The patch's undo history as the core uses it: the editing layer builds the
// undoable commands and stores them for undo. Owned by the document.
//
// Threads: GUI thread.
class CommandProcessor {
public:
    virtual ~CommandProcessor() = default;

    virtual void setRedoAccelerator(const std::string& text) = 0;
    // Submits the undoable change of the group the canvas shows.
    virtual void submitChangeGroup(Nodlet* groupLeft, Nodlet* groupEntered) = 0;
    // Submits the undoable replacement of module (in group) by a new module
    // of typeId; the replaced module goes to the instance's replaced list.
    virtual void submitReplaceNodlet(Nodlet* group, Nodlet* module, const std::string& typeId) = 0;
};

} // namespace tarvik
