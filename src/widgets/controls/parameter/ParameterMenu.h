#pragma once

namespace tarvik {

class ControlListener;

// The shared actions of the parameter context menus of the controls (reset
// to default, manage links, remove links to or from the parameter, set a
// typed value), by command id 4000 to 4004. The actions themselves are installed by the
// parameter-menu code of the GUI; without them the commands do nothing.
// GUI thread.
class ParameterMenu {
public:
    // The ids of the check box's and the choice's menu, which are also the
    // commands run() takes.
    enum Command {
        ResetToDefault = 4000,
        ManageLinks = 4001,
        RemoveLinksTo = 4002,
        RemoveLinksFrom = 4003,
        ChangeValue = 4004
    };
    // The slider's and the knob's menu numbers the same actions its own way.
    enum SliderId {
        SliderResetToDefault = 4000,
        SliderSetValue = 4001,
        SliderManageLinks = 4002,
        SliderRemoveLinksTo = 4003,
        SliderRemoveLinksFrom = 4004
    };
    // The command of a slider menu id; 0 for any other id.
    static int commandOfSliderId(int id);
    // The slider menu id of a command; 0 for any other command.
    static int sliderIdOf(int command);
    // What the value actions answer when they set nothing.
    static constexpr double kNoValue = 1.7976931348623157e308;

    class Actions {
    public:
        virtual ~Actions() = default;
        // The value actions answer the parameter's new normalized value, or
        // kNoValue when they set nothing.
        virtual double resetToDefault(ControlListener* listener, int controlId) = 0;
        virtual double changeValue(ControlListener* listener, int controlId) = 0;
        virtual void manageLinks(ControlListener* listener, int controlId) = 0;
        virtual void removeLinksTo(ControlListener* listener, int controlId) = 0;
        virtual void removeLinksFrom(ControlListener* listener, int controlId) = 0;
    };

    // Not owned; null removes them.
    static void install(Actions* actions);
    static Actions* installed();
    // Runs the action of the command; false for another id.
    static bool run(int command, ControlListener* listener, int controlId);
    // The same, with the new normalized value of a value action (kNoValue
    // for the others and when nothing was set).
    static bool run(int command, ControlListener* listener, int controlId, double& position);
};

} // namespace tarvik
