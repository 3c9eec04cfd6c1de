#pragma once

namespace tarvik {

class Nodlet;

// What the instance needs of the patch canvas while it exists (the main
// window hands it over and takes it back).
//
// Threads: GUI thread.
class CanvasLink {
public:
    virtual ~CanvasLink() = default;
    // The group the canvas shows.
    virtual Nodlet* getShownGroup() = 0;
    // True when the module's parent group is the group the canvas shows.
    virtual bool showsParentOf(Nodlet* module) = 0;
    // Rebuilds the module's box and cables after its pins changed.
    virtual void rebuildNodlet(Nodlet* module, int oldInputs, int oldOutputs, int newInputs,
                               int newOutputs) = 0;
    // The patch is read again in place (a DSP change that reloads it): null
    // before its modules go, then the group of the new patch to show. The
    // canvas holds nothing of the old modules after the first call.
    virtual void showReloadedGroup(Nodlet* group) { (void)group; }
};

// A module that re-makes its links itself when its pins change (the plug-in
// hosts): without a canvas the instance asks it, with one the canvas does and
// renews the module's body and cables around it.
class IOChangeRelinker {
public:
    virtual ~IOChangeRelinker() = default;
    virtual void relinkAfterIOChange() = 0;
};

} // namespace tarvik
