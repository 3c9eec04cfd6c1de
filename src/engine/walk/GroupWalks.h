#pragma once
#include <cstdint>

namespace tarvik {

class GroupAccess;
class Nodlet;

// A group runs its members through a compiled walk of its own
// (BlockRunner::publishGroup): what feeds its output pin module and what its
// members ticked after the block read (BlockSchedule::drivenPart). The walk
// is kept by that pin module's run state and run when the group (a DSP
// adapter, or a polyphony adapter's voice) gathers the pin's inputs; a group
// without an output pin keeps it on its own run state, and the schedule that
// runs the group runs it after the group. Its worker-owned members are the
// walk's worker items, run on the DSP workers or on the thread that runs the
// group, from inputs the walk gathers. Without a walk the members are pulled
// and the worker-owned ones run in the worker pool's passes.
//
// Publishes the walks of the group and of every group nested in it (in
// adapters too), as they are now. GUI thread, under the graph lock while
// processing runs (as every graph change).
void publishGroupWalks(GroupAccess& group);
// The same for a module of a patch: the walks of the group it is, or of the
// groups a wrapper runs (WrapperNodlet::getRunGroups: a DSP adapter's group,
// a polyphony adapter's voices); nothing for other modules.
void publishNestedWalks(Nodlet& module);
// Empties the group's own walks, so the group pulls its members (and the
// pool's passes run its worker-owned ones) until the next publish: a member
// removed from it may be freed at once. Only the GUI thread empties a walk,
// and publishes the group's walks again right after
// (NodletInstance::graphChanged); a change made on another thread or while
// a document loads leaves the walks as compiled until the idle pass or the
// load's end. Same threads.
void clearGroupWalk(GroupAccess& group);
// A group holding ends ticked after the block (at any depth, in a
// worker-owned group too) also keeps their walk (what they read, in the
// pull's order, and their gathering, worker-owned members only where they
// read them: BlockRunner::publishEnds; beside the group's walk), for blocks
// in which the group's walk does not run: the group muted or bypassed, or an
// idle voice. An end of such a block that its group's walk did not gather
// for has it run from its tick (NodletRunState::gatherForEnd, through the
// MemberWalk its group keeps): the group lends its inputs as they stand to
// its input pin (unless they were not gathered for the block: a group in one
// whose walk did not run, which the outer group's ends walk runs first, its
// own walk gathering for the end; only where the outer group has none its
// pin gathers them) and the ends walk of the group runs, once a stamp,
// gathering for every end of the group, so their ticks read what a pull
// would have run (each module once) and pull nothing.
// A group whose members are pulled (no walk) has none. Driving thread.

} // namespace tarvik
