#pragma once

namespace tarvik {

class GroupAccess;

// A group runs the members that feed its output pin module through a
// compiled walk of its own (BlockRunner::publishGroup), kept by that pin
// module's run state and run when the group (or a polyphony adapter's voice)
// gathers the pin's inputs; without one, or with worker-owned members, the
// pin's gathering pulls them.
//
// Publishes the walks of the group and of every group nested in it, as
// they are now. GUI thread, under the graph lock while processing runs (as
// every graph change).
void publishGroupWalks(GroupAccess& group);
// Empties the group's own walk, so the group pulls its members until the
// next publish: a member removed from it may be freed at once. Cheap, as a
// change while a patch closes needs. Same threads.
void clearGroupWalk(GroupAccess& group);

} // namespace tarvik
