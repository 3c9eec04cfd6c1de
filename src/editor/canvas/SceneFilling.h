#pragma once

namespace tarvik {

class Nodlet;
class Scene;

// The steps of filling a scene from its shown group, run by the canvas
// window in this order (then the scene lays the group's pins out). GUI
// thread.

// One body per child module of the group (two for a split module), at the
// module's stored place, 20 x scale high.
void addModuleBodies(Scene& scene, double backingScale);
// The group's own pins: its inputs as sources (direction 1) in a row at
// y 200, its outputs as destinations at y -200, fixed, until the scene
// lays them out along the edges of the view.
void addGroupPins(Scene& scene, double backingScale);
// One cable per link record of the group; a record whose pins are not both
// on the scene leaves no cable.
void addLinkCables(Scene& scene);

// The module's cables and bodies after its pins changed: the cables of its
// links and its bodies leave the scene, the module (a plug-in host,
// IOChangeRelinker) unlinks, rebuilds its pins and links again every link
// whose pin still exists (same signal type and index within the type; the
// latency pin's links follow it) and processes with fades, then its bodies
// are made again at their places with a cable for every link it has now.
// scene is null when the module is not shown. False when the module cannot
// relink itself (nothing is changed).
bool rebuildModulePins(Scene* scene, Nodlet* module);

} // namespace tarvik
