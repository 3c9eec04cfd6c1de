#pragma once
#include <string>
#include <vector>

namespace tarvik {

// The interfaces the core and the editor look for on a module by a cast and
// act on only when the module answers: a class the program builds
// implements each, or its row says why none needs to. With neither, the
// branch that acts on it never runs in the program, and what the lower
// layer meant to happen there silently does not (a plug-in whose pins
// changed stayed bypassed while the canvas found nothing to rebuild).
// list() names them; start-up logs each with neither (logUnaccounted).
//
// A new cast target is one row in list().
//
// GUI thread.
class ProgramCastTargets {
public:
    struct Target {
        std::string name;
        // The program's class that implements it; "" when none does.
        std::string implementer;
        // Why no class of the program needs to, when none does.
        std::string noneNeeded;
        bool accounted() const { return !implementer.empty() || !noneNeeded.empty(); }
    };

    static std::vector<Target> list();
    // "E: program cast target <name> has no implementation" for each one
    // neither implemented nor said to need none.
    static void logUnaccounted();
};

} // namespace tarvik
