#pragma once
#include <string>
#include <vector>

namespace tarvik {

// The interfaces the lower layers declare for the program's classes: an
// abstract class the core looks for with a cast (IOChangeRelinker,
// CommandCanvas), and a virtual whose default does nothing or answers a
// constant (CommandCanvas::enableParentButton). Each is implemented by a
// class the program builds, which the compiler answers (the class derives
// from the interface, or declares the function itself), or is named with the
// reason the program needs none ("Class::*" for every such virtual of a
// class whose defaults are hooks for its subclasses, as a module's are).
// Start-up logs each that is neither, as it does an empty seam
// (ProgramSeams) and an unset member hook (ProgramHooks); the program's
// tests fail on one, and on an interface of the lower layers this list does
// not name.
//
// GUI thread.
class ProgramInterfaces {
public:
    struct Interface {
        std::string name;
        // The program's class that implements it ("" for none), and whether
        // it does.
        std::string implementedBy;
        bool implemented = false;
        // Why none is needed, where implementedBy is "".
        std::string reason;
        bool accounted() const { return implementedBy.empty() ? !reason.empty() : implemented; }
    };

    static std::vector<Interface> list();
    // "E: program interface <name> has no implementation in the program"
    // for each interface that is not accounted for.
    static void logUnaccounted();
};

} // namespace tarvik
