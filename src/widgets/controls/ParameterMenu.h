#pragma once

namespace tarvik {

class ControlListener;

// The shared actions of the parameter context menus of the controls (reset
// to default, manage links, remove links to or from the parameter), by
// command id 4000 to 4003. The actions themselves are installed by the
// parameter-menu code of the GUI; without them the commands do nothing.
// GUI thread.
class ParameterMenu {
public:
    enum Command { ResetToDefault = 4000, ManageLinks = 4001, RemoveLinksTo = 4002, RemoveLinksFrom = 4003 };

    class Actions {
    public:
        virtual ~Actions() = default;
        virtual void resetToDefault(ControlListener* listener, int controlId) = 0;
        virtual void manageLinks(ControlListener* listener, int controlId) = 0;
        virtual void removeLinksTo(ControlListener* listener, int controlId) = 0;
        virtual void removeLinksFrom(ControlListener* listener, int controlId) = 0;
    };

    // Not owned; null removes them.
    static void install(Actions* actions);
    static Actions* installed();
    // Runs the action of the command; false for another id.
    static bool run(int command, ControlListener* listener, int controlId);
};

} // namespace tarvik
