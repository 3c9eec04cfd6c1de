#pragma once
#include <string>

class Choice;

namespace tarvik {

class Nodlet;
class SyncSource;

// The "Sync" choice of a plug-in window: item 0 "None" without data, then
// the module's parent group as "Same as group" and every other sync source
// of the instance (not the module itself) by name, each item carrying its
// source. Sources are matched by UID, so a renamed or re-created source
// finds its item.
//
// GUI thread only.
class SyncSourceList {
public:
    SyncSourceList(Choice* choice, Nodlet* module) : choice_(choice), module_(module) {}

    // Fills the choice from the instance's sources; answers the item of the
    // module's current source (0 when it follows none). The selection is
    // the caller's.
    int fill();
    void added(SyncSource* source);
    // A source that goes: its item is deleted and "None" selected (a group
    // changes nothing).
    void removed(SyncSource* source);
    void renamed(SyncSource* source, const std::string& name);
    // Selects the module's current source; "None" without one, and no
    // change when no item has it.
    void selectCurrent();
    // The user chose an item: the module follows its source (none for
    // "None") and the canvas redraws the sync line.
    void followChosen();

private:
    int find(const std::string& uid) const;

    Choice* choice_;
    Nodlet* module_;
};

} // namespace tarvik
