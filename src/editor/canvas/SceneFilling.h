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

// The module's links, pins and bodies after its pins changed: its links
// are unlinked (their cables deleted), the module rebuilds its pins, its
// bodies are made again at their places, and every link whose pin still
// exists (same signal type and index within the type) is made again with
// its cable. scene is null when the module is not shown. The module then
// processes (mode 0) with fades. A plug-in host (IOChangeRelinker) does the
// unlinking, rebuilding and linking itself; the scene follows. False when
// the module can do neither (nothing is changed).
bool rebuildModulePins(Scene* scene, Nodlet* module);

} // namespace tarvik
