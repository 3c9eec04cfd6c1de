#pragma once
#include <string>
#include <vector>

namespace tarvik {

class NodletApp;

// The member hooks of the program's classes: a std::function, a function
// pointer or a listener or sink pointer that a class calls when it is set
// and skips when it is not. A request of one part to the part that owns it
// is a virtual of an interface (ProgramInterfaces) or a constructor
// argument the compiler demands; the installed objects are the seams
// (ProgramSeams). What stays a member hook is named here: either start-up
// checks it on the running program's object ("Class::member" of an object
// the start-up builds), or the row gives the reason it needs no program
// setting ("Class::*" for every hook of a class whose hooks are records of
// another library's interface). Start-up logs each checked hook that is not
// set; the program's tests fail on one, and on a member hook of the sources
// this list does not name.
//
// GUI thread.
class ProgramHooks {
public:
    struct Hook {
        std::string name;
        // Checked on the running program: whether it is set.
        bool checked = false;
        bool set = false;
        // Why none is needed, where it is not checked.
        std::string reason;
        bool accounted() const { return checked ? set : !reason.empty(); }
    };

    // The hooks, the checked ones as the running program holds them (unset
    // while their owner is not built).
    static std::vector<Hook> list(const NodletApp& app);
    // "E: program hook <name> is not set" for each checked hook that is not.
    static void logUnset(const NodletApp& app);
};

} // namespace tarvik
