/*
 * Puts wxCommandProcessor behind the core's command-processor interface, so that code knowing only
 * Nodlet pointers can ask for undoable edits. The submit methods turn those pointers into groups,
 * find the instance through the module's context and pass a new command to submit, which runs it
 * at once.
 */
#include "editor/commands/history/EditHistory.h"

#include "editor/commands/groups/ChangeGroupCommand.h"
#include "editor/commands/modules/ReplaceNodletCommand.h"
#include "engine/NodletInstance.h"
#include "model/groups/NodletGroup.h"
#include "util/Log.h"

namespace tarvik {

// For wxCommandProcessor, -1 means no limit, so old commands are not dropped to make room.
EditHistory::EditHistory() : processor_(-1)
{
}

// A command submitted after an undo discards the commands that could still be redone.
bool EditHistory::submit(wxCommand* command)
{
    return processor_.Submit(command, true);
}

bool EditHistory::undo()
{
    return processor_.Undo();
}

bool EditHistory::redo()
{
    return processor_.Redo();
}

bool EditHistory::canUndo() const
{
    return processor_.CanUndo();
}

bool EditHistory::canRedo() const
{
    return processor_.CanRedo();
}

// Undone commands count too while they can be redone: three submits and one undo still give 3.
size_t EditHistory::size() const
{
    return processor_.GetCommands().GetCount();
}

void EditHistory::clear()
{
    // The toolkit leaves the menu's labels as they were.
    processor_.ClearCommands();
    processor_.SetMenuStrings();
}

EditHistory* EditHistory::of(NodletInstance* instance)
{
    return instance ? dynamic_cast<EditHistory*>(instance->getCommandProcessor()) : nullptr;
}

void EditHistory::setRedoAccelerator(const std::string& text)
{
    processor_.SetRedoAccelerator(wxString::FromUTF8(text));
}

void EditHistory::submitChangeGroup(Nodlet* groupLeft, Nodlet* groupEntered)
{
    auto* left = dynamic_cast<NodletGroup*>(groupLeft);
    auto* entered = dynamic_cast<NodletGroup*>(groupEntered);
    // Either group may be null; the entered one is preferred for finding the instance. With
    // neither, nothing is submitted.
    Nodlet* any = entered ? static_cast<Nodlet*>(entered) : left;
    auto* instance = any ? dynamic_cast<NodletInstance*>(any->getContext()) : nullptr;
    if (!instance)
        return;
    submit(new ChangeGroupCommand(left, entered, instance));
}

void EditHistory::submitReplaceNodlet(Nodlet* group, Nodlet* module, const std::string& typeId)
{
    auto* owner = dynamic_cast<NodletGroup*>(group);
    auto* instance = module ? dynamic_cast<NodletInstance*>(module->getContext()) : nullptr;
    if (!owner || !instance) {
        Log::error("cannot replace %s: no such nodlet in a group", module ? module->uidRef().c_str() : "?");
        return;
    }
    submit(new ReplaceNodletCommand(owner, module, typeId, instance));
}

} // namespace tarvik
